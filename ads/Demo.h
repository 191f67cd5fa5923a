// Test screen: buttons that drive the ad facade by hand (banner, interstitial, reward).
// Each does nothing when the run has no facade.
#pragma once

#include "engine/core/component.h"

class Demo : public engine::Component {
public:
    void ShowBanner();
    void HideBanner();
    void ShowInt();     // placement 0
    void ShowReward();  // the rewarded video
};
