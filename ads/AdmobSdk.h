// The AdMob SDK, as wide as the facade uses it: a banner, an interstitial and a rewarded
// ad, each a handle made by the SDK, plus the SDK's start-up with the app id.
//
//   auto b = sdk.create_banner(unit, AdSize::SmartBanner, AdPosition::Top);
//   b->load(AdRequest{}); b->show(); b->hide(); b->destroy();
//   auto i = sdk.create_interstitial(unit);  i->load(AdRequest{}); i->is_loaded(); i->show();
//   auto r = sdk.create_rewarded_ad(unit);   r->events.loaded = ...; r->load(AdRequest{});
//
// The SDK keeps a handle alive as long as it may still raise events, so a handle the
// facade has replaced still delivers them. Rewarded-ad events always reach their handlers
// on the main thread (see AdEventQueue.h), whichever thread the SDK raised them on.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ads {

// An ad request with no keywords, targeting or extras: the only kind the game makes.
struct AdRequest {};

enum class AdSize { SmartBanner };
enum class AdPosition { Top };

class AdmobBannerView {
public:
    virtual ~AdmobBannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Takes the banner off the screen for good and releases it.
    virtual void destroy() = 0;
};

class AdmobInterstitialAd {
public:
    virtual ~AdmobInterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
};

struct RewardedAdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failed_to_load;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failed_to_show;
    std::function<void(double amount, const std::string& type)> user_earned_reward;
    std::function<void()> closed;
};

class AdmobRewardedAd {
public:
    virtual ~AdmobRewardedAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;

    // Set once, before load; read only on the main thread.
    RewardedAdEvents events;

    // Raise an event: at once on the main thread, otherwise queued to the main thread.
    // Valid from any thread. An unset handler is skipped.
    void raise_loaded();
    void raise_failed_to_load(std::string message);
    void raise_opening();
    void raise_failed_to_show(std::string message);
    void raise_user_earned_reward(double amount, std::string type);
    void raise_closed();
};

class AdmobSdk {
public:
    virtual ~AdmobSdk() = default;
    // Start-up with the app id, with no completion callback.
    virtual void initialize(const std::string& app_id) = 0;
    virtual std::shared_ptr<AdmobBannerView> create_banner(const std::string& unit_id, AdSize size,
                                                           AdPosition position) = 0;
    virtual std::shared_ptr<AdmobInterstitialAd> create_interstitial(const std::string& unit_id) = 0;
    virtual std::shared_ptr<AdmobRewardedAd> create_rewarded_ad(const std::string& unit_id) = 0;
};

}  // namespace ads
