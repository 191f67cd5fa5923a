// Shared set-up for the ad tests: scripted ad SDKs, a recording platform, and a scene
// holding one facade with every setting filled in.
#pragma once

#include <memory>
#include <string>

#include "ads/AdEventQueue.h"
#include "ads/AdSdks.h"
#include "ads/KorvexSdk.h"
#include "ads/ScriptedAds.h"
#include "engine/platform/platform.h"
#include "support/engine_fixture.h"

namespace ads_test {

// The settings every test facade carries; the extra fields and objects are spliced in.
inline std::string facade_object(const std::string& placements, const std::string& extra_fields = "",
                                 const std::string& children = "") {
    return R"({"name": "Ads", "components": [{"type": "KorvexSdk", "fields": {
        "GPMoreFunURL": "https://games.example.com/more",
        "GPAdmobAppID": "app-1", "GPAdmobBannerID": "banner-1", "GPAdmobInterstitialID": "inter-1",
        "GPAdmobRewardedID": "reward-1", "GPVidoraAdsID": "game-1", "GPApplovinSdkKey": "key-1",
        "adSequences": )" +
           placements + extra_fields + "}}]" + (children.empty() ? "" : ", \"children\": [" + children + "]") + "}";
}

inline std::string scene_of(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

class AdTest : public skyrun_test::EngineTest {
protected:
    AdTest() {
        engine::set_platform(nullptr);
        ads::AdEventQueue::instance().clear();
        sdk = std::make_shared<ads::ScriptedAds>();
        ads::AdSdks::install(sdk->sdks());
    }
    ~AdTest() override { ads::AdSdks::reset(); }

    engine::RecordingPlatform& recording() { return static_cast<engine::RecordingPlatform&>(engine::platform()); }

    // Loads a scene with one facade and steps one frame, so it is kept alive.
    KorvexSdk& start(const std::string& placements, const std::string& extra_fields = "",
                     const std::string& children = "") {
        add_scene_json("Ads", scene_of(facade_object(placements, extra_fields, children)));
        load("Ads");
        frame();
        KorvexSdk* f = KorvexSdk::Instance();
        if (!f) throw std::runtime_error("no facade");
        return *f;
    }

    // Calls made from this point on.
    size_t mark() const { return sdk->calls.size(); }
    int count_since(size_t from, const std::string& call) const {
        ads::ScriptedAds probe;
        probe.calls = sdk->calls_from(from);
        return probe.count(call);
    }

    std::shared_ptr<ads::ScriptedAds> sdk;
};

}  // namespace ads_test
