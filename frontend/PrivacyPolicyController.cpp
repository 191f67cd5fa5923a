/*
 * Holds the player on the consent screen until a stored flag says the policy was accepted. The
 * start check and the continue button both go on through LoadNextScene, and only the button writes
 * the flag.
 */
#include "frontend/PrivacyPolicyController.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"

namespace {
constexpr const char* kPolicyAgreed = "PolicyAgreed";
}

SKYRUN_COMPONENT(PrivacyPolicyController) {
    t.field("privacyPolicyScheme", &PrivacyPolicyController::privacyPolicyScheme);
    t.field("privacyPolicyHost", &PrivacyPolicyController::privacyPolicyHost);
    t.op("OnClickContinueButton", &PrivacyPolicyController::OnClickContinueButton);
    t.op("OnClickQuitButton", &PrivacyPolicyController::OnClickQuitButton);
    t.op("OnClickPrivayButton", &PrivacyPolicyController::OnClickPrivayButton);
}

void PrivacyPolicyController::on_start() {
    // A missing entry reads as 0, and any value other than 1 keeps the screen up.
    if (engine::prefs().get_int(kPolicyAgreed, 0) == 1) {
        game_object().set_active(false);
        LoadNextScene();
    }
}

void PrivacyPolicyController::LoadNextScene() {
    // Relative to the active scene: from build index 0 this loads index 1, so the scene to follow
    // must come directly after this one in the build order.
    engine::load_scene(engine::engine().active_scene().build_index() + 1);
}

void PrivacyPolicyController::OnClickContinueButton() {
    LoadNextScene();
    engine::prefs().set_int(kPolicyAgreed, 1);
    // Flushed now: a crash before the menu's first save must not lose the agreement.
    engine::prefs().flush();
    game_object().set_active(false);
}

void PrivacyPolicyController::OnClickQuitButton() { engine::platform().quit(); }

void PrivacyPolicyController::OnClickPrivayButton() { engine::platform().open_url(PrivacyPolicyUrl()); }

std::string PrivacyPolicyController::PrivacyPolicyUrl() const {
    // The separator and the page name are added here, so the two fields must hold neither.
    return privacyPolicyScheme + "://" + privacyPolicyHost + "/Privacy.html";
}
