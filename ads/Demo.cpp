/*
 * Registers four operations by name and forwards each to the ad facade. The singleton is looked up
 * afresh on each call, so the component holds no pointer that could outlive it.
 */
#include "ads/Demo.h"

#include "ads/KorvexSdk.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(Demo) {
    t.op("ShowBanner", &Demo::ShowBanner);
    t.op("HideBanner", &Demo::HideBanner);
    t.op("ShowInt", &Demo::ShowInt);
    t.op("ShowReward", &Demo::ShowReward);
}

void Demo::ShowBanner() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowBanner();
}

void Demo::HideBanner() {
    if (auto* ads = KorvexSdk::Instance()) ads->HideBanner();
}

void Demo::ShowInt() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowSequence(0);
}

void Demo::ShowReward() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowRewardedVideo();
}
