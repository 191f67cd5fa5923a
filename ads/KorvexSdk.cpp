/*
 * Runs the game's adverts for one facade object per run. Scene settings are copied once by
 * initialize, which builds the SDK set through sdks() and prepares the networks that the
 * placements name. ShowSequence walks a placement's rotation and falls back to its failover
 * network. A rewarded video comes from AdMob or else from the video-ad network, and both end in
 * GiveRewardToUser. Adverts are requested ahead of need, so the show methods present what is
 * already loaded and then ask for the next one.
 */
#include "ads/KorvexSdk.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "ads/AdEventQueue.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/platform.h"
#include "engine/ui/text.h"

// The strings are the names that outside data binds to. When a member is renamed, its string has
// to stay, or data using the old name no longer finds it.
SKYRUN_COMPONENT(KorvexSdk) {
    t.field("adSequences", &KorvexSdk::adSequences);
    t.field("GPMoreFunURL", &KorvexSdk::GPMoreFunURL);
    t.field("GPAdmobAppID", &KorvexSdk::GPAdmobAppID);
    t.field("GPAdmobBannerID", &KorvexSdk::GPAdmobBannerID);
    t.field("GPAdmobInterstitialID", &KorvexSdk::GPAdmobInterstitialID);
    t.field("GPAdmobRewardedID", &KorvexSdk::GPAdmobRewardedID);
    t.field("GPVidoraAdsID", &KorvexSdk::GPVidoraAdsID);
    t.field("GPStartAppID", &KorvexSdk::GPStartAppID);
    t.field("GPApplovinSdkKey", &KorvexSdk::GPApplovinSdkKey);
    t.field("houseAdFillRate", &KorvexSdk::houseAdFillRate);
    t.field("houseAdLatency", &KorvexSdk::houseAdLatency);
    t.field("houseAdSeed", &KorvexSdk::houseAdSeed);
    t.field("houseAdInterstitialCooldown", &KorvexSdk::houseAdInterstitialCooldown);
    t.field("houseAdInterstitialStartDelay", &KorvexSdk::houseAdInterstitialStartDelay);
    t.field("rewardText", &KorvexSdk::rewardText);
    t.op("ShowSequence", &KorvexSdk::ShowSequence);
    t.op("ShowBanner", &KorvexSdk::ShowBanner);
    t.op("HideBanner", &KorvexSdk::HideBanner);
    t.op("MoreFun", &KorvexSdk::MoreFun);
    t.op("RateUs", &KorvexSdk::RateUs);
    t.op("ShowRewardedVideo", &KorvexSdk::ShowRewardedVideo);
    t.op("ShowSplashAd", &KorvexSdk::ShowSplashAd);
    t.op("GiveRewardToUser", &KorvexSdk::GiveRewardToUser);
}

engine::Ref<KorvexSdk> KorvexSdk::_instance;

namespace {

// The store page lives on Google Play's web host.
constexpr const char* kStoreDetailsUrl = "https://play.google.com/store/apps/details?id=";

// An SDK's reward amount as a plain decimal ("10", "2.5").
std::string decimal(double v) {
    // Shortest round-trip digits without an exponent: 10.0 gives "10". A value such as 1e100 needs
    // 101 digits, does not fit the 64 bytes and takes the std::to_string path instead.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::to_string(v);
    return std::string(buf, r.ptr);
}

}  // namespace

// --- life cycle -------------------------------------------------------------------------

void KorvexSdk::on_create() {
    engine::platform().set_screen_sleep_timeout(engine::kScreenNeverSleep);
    bundleIdentifier = engine::platform().bundle_identifier();
    ProductName = engine::platform().product_name();
    BundleID = engine::platform().bundle_identifier();
    engine::engine().subsystem<ads::AdEventPump>();

    // Three cases. With no facade yet, this object becomes it. If Instance found this object
    // before its on_create ran, _instance already equals this and neither branch runs, because
    // Instance has done the same set-up. A different object destroys itself.
    if (!_instance) {
        _instance = this;
        initialize();
        keep_through_loads();
    } else if (_instance.get() != this) {
        // The run already has its facade (this scene was loaded again): step aside.
        engine::destroy(game_object());
    }
}

// Can be called before the facade's on_create has run: it then searches the scenes and does the
// set-up itself. An object already marked destroyed is not carried through scene loads. Once set
// up, a call costs little, as initialize returns at its first line.
KorvexSdk* KorvexSdk::Instance() {
    if (!_instance && engine::Engine::exists()) {
        _instance = engine::find_first<KorvexSdk>();
        if (_instance && !_instance->is_destroyed() && !_instance->game_object().is_destroyed())
            _instance->keep_through_loads();
    }
    if (_instance) _instance->initialize();
    return _instance.get();
}

void KorvexSdk::keep_through_loads() { engine::keep_alive(game_object()); }

// Built at first use rather than in a constructor, so that the scene's values are in the fields by
// then. Later changes to the houseAd fields have no effect on this object's SDK set. A negative
// cooldown or start delay counts as 0.
ads::AdSdks& KorvexSdk::sdks() {
    if (!have_sdks_) {
        ads::HouseAdSettings house;
        house.fill_rate = houseAdFillRate;
        house.latency = houseAdLatency;
        house.seed = static_cast<unsigned>(houseAdSeed);
        house.interstitial_cooldown = std::max(0.0, houseAdInterstitialCooldown);
        house.interstitial_start_delay = std::max(0.0, houseAdInterstitialStartDelay);
        sdks_ = ads::AdSdks::get(house);
        have_sdks_ = true;
    }
    return sdks_;
}

// The ID copies come first because the calls below read the copies, not the GP fields. Changing a
// GP field after this has run therefore does not reach the networks, except GPStartAppID, which
// has no copy.
void KorvexSdk::initialize() {
    if (initialized) return;
    moreFunURL = GPMoreFunURL;
    admobBannerID = GPAdmobBannerID;
    admobInterstitialID = GPAdmobInterstitialID;
    admobRewardedID = GPAdmobRewardedID;
    vidoraAdsID = GPVidoraAdsID;
    admobAppID = GPAdmobAppID;
    applovinSdkKey = GPApplovinSdkKey;

    initializeAdmobBanner();
    sdks().admob->initialize(admobAppID);

    // The failover network needs preparing as well, or it would have nothing to show when the
    // rotation's network fails. A network named by several placements passes through here several
    // times.
    for (const AdSequence& seq : adSequences) {
        for (AdNetwork n : seq.adSequence) initAdNetwork(n);
        initAdNetwork(seq.failOver);
    }
    initialized = true;
}

// The rewarded request does not depend on which network is given. With an empty adSequences this
// method is not reached, and the first rewarded advert is requested by ShowRewardedVideo or
// isRewardedAvailable.
void KorvexSdk::initAdNetwork(AdNetwork adNetwork) {
    RequestAdmobRewardedVideo();
    switch (adNetwork) {
        case AdNetwork::AdmobInterstitial: RequestAdmobInterstitial(); break;
        case AdNetwork::VidoraInterstitial: initializeVidoraAds(); break;
        case AdNetwork::ApplovinInterstitial: initializeApplovin(); break;
        default: break;
    }
}

// --- placements -------------------------------------------------------------------------

void KorvexSdk::ShowSequence(int sequenceId) {
    // An unknown placement is ignored silently, so callers may ask for one the scene does not
    // define.
    if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return;
    AdSequence& seq = adSequences[static_cast<size_t>(sequenceId)];
    const int length = static_cast<int>(seq.adSequence.size());
    if (length == 0) return;
    // The position only ever moves by the modulo below; this keeps a position set from
    // outside from reading past the rotation.
    if (seq.Count() < 0 || seq.Count() >= length) seq.Count(((seq.Count() % length) + length) % length);
    // Read before the position moves. With three entries, a position of -1 has become 2 by now,
    // and 4 has become 1.
    const AdNetwork current = seq.adSequence[static_cast<size_t>(seq.Count())];

    // Leaves before the position moves, so a skipped request does not use up an entry of the
    // rotation.
    if (seq.skipFirst && seq.IsFirst()) return;

    // Moves on before showing, so a network that fails is not tried first again next time. With
    // three entries, position 2 wraps to 0. The number logged below is the next position, not that
    // of the advert being shown.
    seq.Count((seq.Count() + 1) % length);
    engine::log(std::to_string(seq.Count()));
    engine::log(ad_network_name(current));

    if (!showAdNetwork(current)) ShowFailover(current, seq.failOver);
}

// True means the advert was handed to its SDK to show, not that the player saw it.
bool KorvexSdk::showAdNetwork(AdNetwork currNetwork) {
    switch (currNetwork) {
        case AdNetwork::AdmobInterstitial: return ShowAdmobInterstitial();
        case AdNetwork::VidoraInterstitial: return ShowVidoraAd();
        case AdNetwork::ApplovinInterstitial: return ShowApplovin();
        default: return true;  // not a network we know: counts as shown, so no failover
    }
}

void KorvexSdk::ShowFailover(AdNetwork current, AdNetwork failOver) {
    engine::log("Failed: " + ad_network_name(current));
    // A placement whose failover is the network that just failed gets no second attempt.
    if (current == failOver) return;
    showAdNetwork(failOver);
    const bool r = showAdNetwork(failOver);
    engine::log(std::string("fail over result ") + (r ? "True" : "False"));
    if (!r) showAdNetwork(failOver);
}

// --- banner -----------------------------------------------------------------------------

void KorvexSdk::initializeAdmobBanner() {
    // The replaced banner is released first, so only one banner object exists at a time.
    if (bannerView) bannerView->destroy();
    // Loaded but hidden at once, so that preparing a banner at start-up puts nothing on the screen
    // until ShowBanner.
    bannerView = sdks().admob->create_banner(admobBannerID, ads::AdSize::SmartBanner, ads::AdPosition::Top);
    bannerView->load(ads::AdRequest{});
    bannerView->hide();
}

void KorvexSdk::ShowBanner() {
    // Makes a fresh banner on each call, so hiding and showing again requests a new advert instead
    // of bringing back the old one.
    initializeAdmobBanner();
    bannerView->show();
}

void KorvexSdk::HideBanner() {
    if (bannerView) bannerView->hide();
}

// --- AdMob interstitial -----------------------------------------------------------------

void KorvexSdk::RequestAdmobInterstitial() {
    interstitial = sdks().admob->create_interstitial(admobInterstitialID);
    interstitial->load(ads::AdRequest{});
}

bool KorvexSdk::ShowAdmobInterstitial() {
    bool shown = false;
    if (interstitial && interstitial->is_loaded()) {
        interstitial->show();
        shown = true;
    }
    // Requested in both cases: a shown advert is replaced by the next one, and when none was ready
    // a later call may find one.
    RequestAdmobInterstitial();
    return shown;
}

// --- video-ad network -------------------------------------------------------------------

void KorvexSdk::initializeVidoraAds() {
    ads::VidoraSdk& vidora = *sdks().vidora;
    // The check lets several placements name this network while it is initialised only once. The
    // false turns test mode off.
    if (vidora.is_supported() && !vidora.is_initialized()) vidora.initialize(vidoraAdsID, false);
}

bool KorvexSdk::ShowVidoraAd() {
    ads::VidoraSdk& vidora = *sdks().vidora;
    if (!vidora.is_ready(ads::kVidoraInterstitialPlacement)) return false;
    // No callback is passed, so an interstitial from this network cannot lead to a reward.
    vidora.show(ads::kVidoraInterstitialPlacement, nullptr);
    return true;
}

// --- AppLovin ---------------------------------------------------------------------------

void KorvexSdk::initializeApplovin() {
    ads::ApplovinSdk& applovin = *sdks().applovin;
    applovin.set_sdk_key(applovinSdkKey);
    applovin.initialize();
    // The first preload waits for this delay after initialize. A ShowApplovin before then finds
    // nothing preloaded, reports false and starts a preload itself.
    invoke(5.0, &KorvexSdk::LoadApplovin);
}

void KorvexSdk::LoadApplovin() { sdks().applovin->preload_interstitial(); }

bool KorvexSdk::ShowApplovin() {
    ads::ApplovinSdk& applovin = *sdks().applovin;
    bool shown = false;
    if (applovin.has_preloaded_interstitial()) {
        applovin.show_preloaded_interstitial();
        shown = true;
    }
    applovin.preload_interstitial();
    return shown;
}

// --- rewarded video ---------------------------------------------------------------------

void KorvexSdk::RequestAdmobRewardedVideo() {
    rewardedAd = sdks().admob->create_rewarded_ad(admobRewardedID);
    rewardedAd->load(ads::AdRequest{});
    // Handlers hold a weak reference: an advert that outlives the facade reports to no one.
    engine::Ref<KorvexSdk> self = this;
    // Events belong to the advert object, so each new request has to attach its own set.
    ads::RewardedAdEvents& ev = rewardedAd->events;
    ev.loaded = [self] {
        if (self) self->HandleRewardedAdLoaded();
    };
    ev.failed_to_load = [self](const std::string& m) {
        if (self) self->HandleRewardedAdFailedToLoad(m);
    };
    ev.opening = [self] {
        if (self) self->HandleRewardedAdOpening();
    };
    ev.failed_to_show = [self](const std::string& m) {
        if (self) self->HandleRewardedAdFailedToShow(m);
    };
    ev.user_earned_reward = [self](double amount, const std::string& type) {
        if (self) self->HandleUserEarnedReward(amount, type);
    };
    ev.closed = [self] {
        if (self) self->HandleRewardedAdClosed();
    };
}

void KorvexSdk::ShowRewardedVideo() {
    if (rewardedAd && rewardedAd->is_loaded()) {
        rewardedAd->show();
        // Replaces rewardedAd straight after showing. The reward still arrives, because the
        // handlers sit in the shown advert and not in this pointer.
        RequestAdmobRewardedVideo();
        return;
    }
    ads::VidoraSdk& vidora = *sdks().vidora;
    if (vidora.is_ready(ads::kVidoraRewardedPlacement)) {
        engine::Ref<KorvexSdk> self = this;
        vidora.show(ads::kVidoraRewardedPlacement, [self](ads::ShowResult result) {
            // The reward counter and its text belong to the main thread, so the result is passed
            // there first. self is tested inside the inner function, when it runs, since the
            // facade may have gone in between.
            ads::run_on_main_thread([self, result] {
                if (self) self->HandleShowResult(result);
            });
        });
        return;
    }
    RequestAdmobRewardedVideo();
}

// Not a pure query: a "no" also requests a new rewarded advert, replacing the one held, so that a
// later call can succeed.
bool KorvexSdk::isRewardedAvailable() {
    if ((rewardedAd && rewardedAd->is_loaded()) || sdks().vidora->is_ready(ads::kVidoraRewardedPlacement))
        return true;
    RequestAdmobRewardedVideo();
    return false;
}

void KorvexSdk::HandleRewardedAdLoaded() { engine::log("HandleRewardedAdLoaded event received"); }

void KorvexSdk::HandleRewardedAdFailedToLoad(const std::string& message) {
    engine::log("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void KorvexSdk::HandleRewardedAdOpening() { engine::log("HandleRewardedAdOpening event received"); }

void KorvexSdk::HandleRewardedAdFailedToShow(const std::string& message) {
    engine::log("HandleRewardedAdFailedToShow event received with message: " + message);
}

void KorvexSdk::HandleRewardedAdClosed() { engine::log("HandleRewardedAdClosed event received"); }

// The SDK's amount and type are only logged. A reward of 5 "coins" still adds the fixed 10.
void KorvexSdk::HandleUserEarnedReward(double amount, const std::string& type) {
    engine::log("HandleRewardedAdRewarded event received for " + decimal(amount) + " " + type);
    GiveRewardToUser();
}

// Only Finished pays. A skipped or failed video leaves the counter alone.
void KorvexSdk::HandleShowResult(ads::ShowResult result) {
    switch (result) {
        case ads::ShowResult::Failed: engine::log_error("The ad failed to be shown."); break;
        case ads::ShowResult::Skipped: engine::log("The ad was skipped before reaching the end."); break;
        case ads::ShowResult::Finished:
            engine::log("The ad was successfully shown.");
            GiveRewardToUser();
            break;
    }
}

void KorvexSdk::GiveRewardToUser() {
    // The counter is held in this object alone and starts at 0, so two rewards show "20". It goes
    // on counting when no rewardText is set.
    reward += 10;
    if (rewardText) rewardText->text = std::to_string(reward);
}

// --- splash and links -------------------------------------------------------------------

void KorvexSdk::ShowSplashAd() {
    // The StartApp set-up takes its application id from the run's facade.
    KorvexSdk* facade = Instance();
    // Asked of the run's facade because this object may be a later one about to be destroyed.
    // Without a facade the id is empty.
    const std::string app_id = facade ? facade->GPStartAppID : std::string();
    sdks().startapp->show_splash(app_id);
}

void KorvexSdk::MoreFun() { engine::platform().open_url(moreFunURL); }

// BundleID is filled by on_create, not by initialize.
void KorvexSdk::RateUs() { engine::platform().open_url(kStoreDetailsUrl + BundleID); }
