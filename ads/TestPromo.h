// Test screen: shows the banner and the splash on arrival, and has buttons for an
// interstitial, a reward check and the way back to "Main".
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class TestPromo : public engine::Component {
public:
    engine::Ref<engine::Text> rewardText;  // the answer of CheckReward

    void Show();          // placement 0
    void CheckReward();   // asks whether a rewarded video can be shown
    void ShowRewarded();  // placement 0 as well: an interstitial, not the rewarded video
    void MainMenu();      // loads "Main"

    void on_start() override;
};
