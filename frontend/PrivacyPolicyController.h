// PrivacyPolicyController: the consent screen of the first scene. It waits for the
// player's agreement once; after that every launch moves straight on to the next scene of
// the build order.
//
//   OnClickContinueButton()   agree: store "PolicyAgreed" 1 (flushed at once), next scene
//   OnClickQuitButton()       quit the app; nothing stored
//   OnClickPrivayButton()     open the privacy-policy page in the browser; the screen stays
#pragma once

#include <string>

#include "engine/core/component.h"

class PrivacyPolicyController : public engine::Component {
public:
    // Where the privacy-policy page lives: scheme://host/Privacy.html.
    std::string privacyPolicyScheme = "https";
    std::string privacyPolicyHost = "www.skyrungames.com";

    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();

    // The page the privacy button opens.
    std::string PrivacyPolicyUrl() const;

    void on_start() override;

private:
    void LoadNextScene();
};
