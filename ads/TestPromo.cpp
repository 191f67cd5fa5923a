/*
 * Exercises the shared facade from a test screen: arrival asks for the banner and then the splash,
 * and the buttons request placement 0 or query the rewarded video. Each use checks Instance for
 * null, so the screen runs without a facade.
 */
#include "ads/TestPromo.h"

#include "ads/KorvexSdk.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

SKYRUN_COMPONENT(TestPromo) {
    t.field("rewardText", &TestPromo::rewardText);
    t.op("Show", &TestPromo::Show);
    t.op("CheckReward", &TestPromo::CheckReward);
    t.op("ShowRewarded", &TestPromo::ShowRewarded);
    t.op("MainMenu", &TestPromo::MainMenu);
}

void TestPromo::on_start() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowBanner();
    if (auto* ads = KorvexSdk::Instance()) ads->ShowSplashAd();
}

void TestPromo::Show() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowSequence(0);
}

void TestPromo::CheckReward() {
    auto* ads = KorvexSdk::Instance();
    if (!ads) return;
    // A negative answer also starts a new AdMob request, so asking again later can give a
    // different result.
    const bool available = ads->isRewardedAvailable();
    if (rewardText) rewardText->text = available ? "Yes Reward Awailable" : "No Reward Not Awailable";
}

void TestPromo::ShowRewarded() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowSequence(0);
}

void TestPromo::MainMenu() { engine::load_scene("Main"); }
