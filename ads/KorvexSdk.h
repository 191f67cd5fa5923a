// The ad facade: the one entry point through which the game asks for adverts.
//
//   if (auto* ads = KorvexSdk::Instance()) ads->ShowSequence(1);   next advert of placement 1
//   KorvexSdk::Instance()->ShowBanner() / HideBanner()              the banner at the top
//   ShowRewardedVideo(), isRewardedAvailable(), GiveRewardToUser()  the rewarded video
//   ShowSplashAd(), MoreFun(), RateUs()                              splash and the two links
//
// The first facade created (or found by Instance) is the run's facade: it survives scene
// loads, keeps the screen awake and starts the ad networks once. Any later facade object
// destroys itself. Placements are the scene's `adSequences`; placement i is entry i.
// No call waits for an advert or reports whether one appeared. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/AdNetwork.h"
#include "ads/AdSdks.h"
#include "ads/AdSequence.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class KorvexSdk : public engine::Component {
private:
    std::string ProductName;
    std::string BundleID;

public:
    std::vector<AdSequence> adSequences;

private:
    bool initialized = false;
    std::string bundleIdentifier;

public:
    // Google Play settings, set in the scene.
    std::string GPMoreFunURL;
    std::string GPAdmobAppID;
    std::string GPAdmobBannerID;
    std::string GPAdmobInterstitialID;
    std::string GPAdmobRewardedID;
    std::string GPVidoraAdsID;
    std::string GPStartAppID;  // read by the StartApp set-up through Instance
    std::string GPApplovinSdkKey;

    // Desktop house adverts (used when no other SDKs are installed): chance 0..1 that a
    // request fills, seconds of unscaled time until it is ready, and the fill draws' seed.
    double houseAdFillRate = 1.0;
    double houseAdLatency = 1.0;
    int houseAdSeed = 1;
    // Their interstitials' shared frequency cap, in seconds of play: none in the first
    // houseAdInterstitialStartDelay, none for houseAdInterstitialCooldown after one shows.
    double houseAdInterstitialCooldown = 180.0;
    double houseAdInterstitialStartDelay = 60.0;

private:
    // Working copies, taken once by initialize.
    std::string moreFunURL;
    std::string admobBannerID;
    std::string admobInterstitialID;
    std::string admobRewardedID;
    std::string vidoraAdsID;
    std::string admobAppID;
    std::string applovinSdkKey;

    std::shared_ptr<ads::AdmobBannerView> bannerView;
    std::shared_ptr<ads::AdmobInterstitialAd> interstitial;
    std::shared_ptr<ads::AdmobRewardedAd> rewardedAd;

    static engine::Ref<KorvexSdk> _instance;
    int reward = 0;

public:
    engine::Ref<engine::Text> rewardText;  // shows the reward counter

    // The run's facade, initialised; null when no facade is in the loaded scenes.
    static KorvexSdk* Instance();

    // Next interstitial of placement sequenceId (rotation, first-request skip, failover).
    void ShowSequence(int sequenceId);
    // A newly made banner, loaded and shown at the top of the screen.
    void ShowBanner();
    void HideBanner();
    void MoreFun();
    void RateUs();
    void ShowRewardedVideo();
    bool isRewardedAvailable();
    void ShowSplashAd();
    // Adds 10 to the reward counter and shows it on rewardText.
    void GiveRewardToUser();

    // Events of the AdMob rewarded ad (main thread).
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(double amount, const std::string& type);

    // The reward counter (tests and tools; the game reads it only through rewardText).
    int reward_count() const { return reward; }
    // The placement records as they stand (tests: rotation positions).
    const std::vector<AdSequence>& placements() const { return adSequences; }

    void on_create() override;

private:
    void initialize();
    void initAdNetwork(AdNetwork adNetwork);
    bool showAdNetwork(AdNetwork currNetwork);
    void ShowFailover(AdNetwork current, AdNetwork failOver);
    void initializeAdmobBanner();

    void RequestAdmobInterstitial();
    bool ShowAdmobInterstitial();
    void initializeVidoraAds();
    bool ShowVidoraAd();
    void initializeApplovin();
    void LoadApplovin();
    bool ShowApplovin();
    void RequestAdmobRewardedVideo();
    void HandleShowResult(ads::ShowResult result);

    // Keeps the facade's object through scene loads.
    void keep_through_loads();
    ads::AdSdks& sdks();

    ads::AdSdks sdks_;
    bool have_sdks_ = false;
};
