// Scriptable doubles of the four ad SDKs, for tests: the test decides fill, readiness and
// events, and every call the game makes is recorded in order.
//
//   auto ads = std::make_shared<ads::ScriptedAds>();
//   ads::AdSdks::install(ads->sdks());
//   ads->interstitial_fill.next = {false, true};    what each new interstitial's load yields
//   ads->vidora_ready["rewardedVideo"] = true;
//   ads->rewarded_ads.back()->raise_user_earned_reward(5, "coins");   from any thread
//   ads->count("admob.rewarded.create")             how often a call was made
//
// Recorded calls (arguments after a space):
//   admob.initialize <app id>          admob.banner.create <unit> | .load | .show | .hide | .destroy
//   admob.interstitial.create <unit> | .load | .is_loaded | .show
//   admob.rewarded.create <unit> | .load | .is_loaded | .show
//   vidora.is_supported | .is_initialized | .initialize <game id> test_mode=<0|1>
//   vidora.is_ready <placement> | .show <placement>
//   applovin.set_sdk_key <key> | .initialize | .preload | .has_preloaded | .show
//   startapp.show_splash <app id>
// The calls list is written on the main thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdSdks.h"

namespace ads {

// The answers a kind of request gets, in order; `by_default` once the list is used up.
struct FillScript {
    bool by_default = false;
    std::deque<bool> next;
    bool take() {
        if (next.empty()) return by_default;
        const bool v = next.front();
        next.pop_front();
        return v;
    }
};

class ScriptedAds : public std::enable_shared_from_this<ScriptedAds> {
public:
    struct Banner : AdmobBannerView {
        ScriptedAds* owner = nullptr;
        std::string unit_id;
        bool loaded = false, visible = false, destroyed = false;
        void load(const AdRequest&) override;
        void show() override;
        void hide() override;
        void destroy() override;
    };
    struct Interstitial : AdmobInterstitialAd {
        ScriptedAds* owner = nullptr;
        std::string unit_id;
        bool loaded = false;  // set by load from interstitial_fill; the test may change it
        int shows = 0;
        void load(const AdRequest&) override;
        bool is_loaded() const override;
        void show() override;
    };
    struct Rewarded : AdmobRewardedAd {
        ScriptedAds* owner = nullptr;
        std::string unit_id;
        bool loaded = false;  // set by load from rewarded_fill; the test may change it
        int shows = 0;
        void load(const AdRequest&) override;
        bool is_loaded() const override;
        void show() override;
    };

    // The four SDKs, all recording here. Keeps this object alive while they are in use.
    AdSdks sdks();

    std::vector<std::string> calls;
    int count(std::string_view call) const;          // calls equal to `call`, or starting with "call "
    std::vector<std::string> calls_from(size_t first) const;

    // AdMob
    FillScript interstitial_fill;
    FillScript rewarded_fill;
    std::vector<std::shared_ptr<Banner>> banners;
    std::vector<std::shared_ptr<Interstitial>> interstitials;
    std::vector<std::shared_ptr<Rewarded>> rewarded_ads;
    std::string admob_app_id;

    // Video-ad network
    bool vidora_supported = true;
    bool vidora_initialized = false;
    std::map<std::string, bool> vidora_ready;
    struct VidoraShow {
        std::string placement;
        std::function<void(ShowResult)> on_result;
    };
    std::vector<VidoraShow> vidora_shows;
    // Reports the end of show `index` (from any thread); nothing when it had no callback.
    void finish_vidora_show(size_t index, ShowResult result);

    // AppLovin
    FillScript applovin_fill;  // what each preload yields
    bool applovin_preloaded = false;
    int applovin_shows = 0;

    // StartApp
    bool startapp_set_up = false;
    int splashes_shown = 0;

    void record(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace ads
