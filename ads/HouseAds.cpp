/*
 * Simulates ad loading and full-screen adverts on a clock that moves only in tick. The house SDK
 * classes turn load calls into requests; tick completes those that are due with a random fill
 * result, and a later show call puts an overlay on a first-in, first-out queue. Only the front
 * overlay ages, and press_close removes it and runs its closed hook. All four SDKs share one
 * HouseAds, and with it the fill generator, the overlay queue and the interstitial cap.
 */
#include "ads/HouseAds.h"

#include <algorithm>
#include <map>

#include "ads/AdEventQueue.h"
#include "engine/core/log.h"

namespace ads {

namespace {
// Frame times add up in steps of 1/60 s; a deadline met within this much counts as met.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

const char* house_ad_kind_name(HouseAdKind kind) {
    switch (kind) {
        case HouseAdKind::Interstitial: return "interstitial";
        case HouseAdKind::RewardedVideo: return "rewarded video";
        case HouseAdKind::Splash: return "splash";
        case HouseAdKind::None: break;
    }
    return "none";
}

HouseAds::HouseAds(HouseAdSettings settings) : settings_(settings), rng_(settings.seed) {}

HouseAdKind HouseAds::overlay() const { return overlays_.empty() ? HouseAdKind::None : overlays_.front().kind; }

std::string HouseAds::overlay_network() const { return overlays_.empty() ? std::string() : overlays_.front().network; }

// Only the front overlay counts, and the result never goes below zero. An interstitial shown for
// 0.5 s has 1.5 s left; a splash has no countdown and gives 0.
double HouseAds::seconds_left() const {
    if (overlays_.empty()) return 0;
    const Overlay& o = overlays_.front();
    switch (o.kind) {
        case HouseAdKind::Interstitial: return std::max(0.0, kHouseInterstitialCloseDelay - o.shown_for);
        case HouseAdKind::RewardedVideo: return std::max(0.0, kHouseRewardedCountdown - o.shown_for);
        default: return 0;
    }
}

bool HouseAds::close_enabled() const {
    if (overlays_.empty()) return false;
    const Overlay& o = overlays_.front();
    switch (o.kind) {
        case HouseAdKind::Interstitial: return o.shown_for + kTimeEpsilon >= kHouseInterstitialCloseDelay;
        // Reads the earned flag instead of the elapsed time, so a rewarded video cannot be closed
        // before advance_overlay has reached its reward step.
        case HouseAdKind::RewardedVideo: return o.earned;
        case HouseAdKind::Splash: return true;
        case HouseAdKind::None: return false;
    }
    return false;
}

int HouseAds::queued_overlays() const { return overlays_.empty() ? 0 : static_cast<int>(overlays_.size()) - 1; }

bool HouseAds::press_close() {
    if (!close_enabled()) return false;
    // The overlay leaves the queue before its hook runs, so the hook already sees the next advert
    // as current and may queue another. Moving it to a local keeps the hook alive during its own
    // call.
    Overlay closed = std::move(overlays_.front());
    overlays_.pop_front();
    if (closed.hooks.closed) closed.hooks.closed();
    return true;
}

bool HouseAds::banner_visible() const {
    for (auto& w : banners_)
        if (auto b = w.lock())
            if (b->loaded && b->visible && !b->destroyed) return true;
    return false;
}

void HouseAds::tick(double dt, bool game_halted) {
    if (dt < 0) dt = 0;
    now_ += dt;
    if (!game_halted) play_clock_ += dt;

    // Requests complete in the order they fall due, so the fill draws follow that order.
    std::vector<Pending> due;
    // Due requests are moved out before any callback runs, because a callback may call request and
    // grow pending_, which would invalidate the iterators here. Such a new request waits for a
    // later tick even with zero latency.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->ready_at <= now_ + kTimeEpsilon) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Requests made in the same frame share a ready_at, as the two Vidora placements do when
    // loaded together, so the sequence number settles their order and keeps the fill draws
    // repeatable.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.ready_at != b.ready_at ? a.ready_at < b.ready_at : a.seq < b.seq;
    });
    for (auto& p : due) p.done(draw_fill());

    // Runs after the callbacks, so an advert that a callback puts on an empty screen already ages
    // by this tick's dt.
    advance_overlay(dt);

    std::erase_if(banners_, [](const std::weak_ptr<BannerState>& w) { return w.expired(); });
}

void HouseAds::advance_overlay(double dt) {
    if (overlays_.empty()) return;
    Overlay& o = overlays_.front();
    o.shown_for += dt;
    if (o.kind == HouseAdKind::RewardedVideo && !o.earned && o.shown_for + kTimeEpsilon >= kHouseRewardedCountdown) {
        // Set before the hook is called and tested above, so the reward is raised once per video,
        // however long the overlay then stays open.
        o.earned = true;
        if (o.hooks.earned) o.hooks.earned();
    }
}

void HouseAds::request(std::function<void(bool)> done) {
    // A negative latency counts as zero, but done still runs from tick and never inside this call.
    // With now_ at 3.0 and a latency of 1.0, the request falls due at 4.0.
    pending_.push_back(Pending{now_ + std::max(0.0, settings_.latency), seq_++, std::move(done)});
}

double HouseAds::interstitial_wait() const {
    // The shown count, not last_interstitial_, tells whether one has run, since 0 is also that
    // field's starting value. With the default settings, a play clock of 45 before the first gives
    // a wait of 15; after one shown at 70, a clock of 100 gives 70 + 180 - 100 = 150.
    const double open_at = interstitials_shown_ == 0 ? settings_.interstitial_start_delay
                                                     : last_interstitial_ + settings_.interstitial_cooldown;
    return std::max(0.0, open_at - play_clock_);
}

bool HouseAds::interstitial_ready() const { return interstitial_wait() <= kTimeEpsilon; }

void HouseAds::show_overlay(HouseAdKind kind, std::string network, OverlayHooks hooks) {
    if (kind == HouseAdKind::Interstitial) {
        // The cooldown starts when the advert is queued, even if it has to wait behind another
        // overlay, so a second interstitial cannot slip in meanwhile.
        last_interstitial_ = play_clock_;
        ++interstitials_shown_;
    }
    engine::log("house ads: showing " + std::string(house_ad_kind_name(kind)) + " from " + network);
    overlays_.push_back(Overlay{kind, std::move(network), std::move(hooks)});
}

std::shared_ptr<HouseAds::BannerState> HouseAds::add_banner() {
    auto b = std::make_shared<BannerState>();
    // Only a weak reference is kept: the banner handle owns the state, and once it is dropped the
    // strip stops counting as visible and tick removes the entry.
    banners_.push_back(b);
    return b;
}

bool HouseAds::draw_fill() {
    // splitmix64: tiny, and the same sequence on every platform.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor is 2^-53,
    // so u lies in 0 up to but not including 1. A fill_rate of 1.0 therefore fills every request
    // and 0 fills none.
    const double u = static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    return u < settings_.fill_rate;
}

// --- the four house SDKs -------------------------------------------------------------------

namespace {

// Show and load may come in either order, because banner_visible needs both flags. Destroy is
// final: nothing clears the destroyed flag, so a later show does not bring the strip back.
class HouseBanner : public AdmobBannerView {
public:
    HouseBanner(std::shared_ptr<HouseAds> house) : house_(std::move(house)), state_(house_->add_banner()) {}
    void load(const AdRequest&) override {
        // The weak reference lets a request outlive its banner; the result is then dropped.
        std::weak_ptr<HouseAds::BannerState> s = state_;
        house_->request([s](bool filled) {
            if (auto st = s.lock()) st->loaded = filled;
        });
    }
    void show() override { state_->visible = true; }
    void hide() override { state_->visible = false; }
    void destroy() override {
        state_->destroyed = true;
        state_->visible = false;
    }

private:
    std::shared_ptr<HouseAds> house_;
    std::shared_ptr<HouseAds::BannerState> state_;
};

// Adverts hold their HouseAds weakly: its pending requests hold the adverts, and the
// two must not keep each other alive once the SDKs are dropped.
class HouseInterstitial : public AdmobInterstitialAd, public std::enable_shared_from_this<HouseInterstitial> {
public:
    explicit HouseInterstitial(std::weak_ptr<HouseAds> house) : house_(std::move(house)) {}
    void load(const AdRequest&) override {
        // The pending request owns the advert, so a handle the caller has let go still lives until
        // its result arrives. This needs the object to be held by a shared_ptr, as
        // create_interstitial makes it.
        auto self = shared_from_this();
        if (auto h = house_.lock()) h->request([self](bool filled) { self->loaded_ = filled; });
    }
    bool is_loaded() const override {
        auto h = house_.lock();
        // Loaded and ready are separate: an advert that filled during the cooldown stays loaded
        // and becomes showable once the cap opens, with no new request.
        return loaded_ && h && h->interstitial_ready();
    }
    void show() override {
        auto h = house_.lock();
        if (!is_loaded()) return;
        loaded_ = false;  // an interstitial shows once
        h->show_overlay(HouseAdKind::Interstitial, "AdMob", {});
    }

private:
    std::weak_ptr<HouseAds> house_;
    bool loaded_ = false;
};

class HouseRewarded : public AdmobRewardedAd, public std::enable_shared_from_this<HouseRewarded> {
public:
    explicit HouseRewarded(std::weak_ptr<HouseAds> house) : house_(std::move(house)) {}
    void load(const AdRequest&) override {
        auto self = shared_from_this();
        auto h = house_.lock();
        if (!h) return;
        h->request([self](bool filled) {
            // Updated before the event is raised, because on the main thread the handler runs
            // inside the call and may ask is_loaded or show the advert straight away.
            self->loaded_ = filled;
            if (filled)
                self->raise_loaded();
            else
                self->raise_failed_to_load("No fill");
        });
    }
    bool is_loaded() const override { return loaded_; }
    void show() override {
        auto h = house_.lock();
        if (!loaded_ || !h) {
            raise_failed_to_show("Ad not ready");
            return;
        }
        loaded_ = false;
        auto self = shared_from_this();
        // Opening reaches the game after the call that showed the advert has returned.
        post_to_main_thread([self] {
            if (self->events.opening) self->events.opening();
        });
        // Both hooks hold the advert strongly, so its reward and closed events still arrive if the
        // game drops the handle while the video is up.
        h->show_overlay(HouseAdKind::RewardedVideo, "AdMob",
                        {[self] { self->raise_user_earned_reward(kHouseRewardAmount, kHouseRewardType); },
                         [self] { self->raise_closed(); }});
    }

private:
    std::weak_ptr<HouseAds> house_;
    bool loaded_ = false;
};

class HouseAdmob : public AdmobSdk {
public:
    explicit HouseAdmob(std::shared_ptr<HouseAds> house) : house_(std::move(house)) {}
    void initialize(const std::string&) override {}
    std::shared_ptr<AdmobBannerView> create_banner(const std::string&, AdSize, AdPosition) override {
        return std::make_shared<HouseBanner>(house_);
    }
    std::shared_ptr<AdmobInterstitialAd> create_interstitial(const std::string&) override {
        return std::make_shared<HouseInterstitial>(house_);
    }
    std::shared_ptr<AdmobRewardedAd> create_rewarded_ad(const std::string&) override {
        return std::make_shared<HouseRewarded>(house_);
    }

private:
    std::shared_ptr<HouseAds> house_;
};

// Loads every placement at start-up and again after each show, as the network's SDK does.
class HouseVidora : public VidoraSdk, public std::enable_shared_from_this<HouseVidora> {
public:
    HouseVidora(std::shared_ptr<HouseAds> house, std::vector<std::string> placements)
        : house_(std::move(house)), placements_(std::move(placements)) {}
    bool is_supported() const override { return true; }
    bool is_initialized() const override { return initialized_; }
    void initialize(const std::string&, bool) override {
        // A repeated call must not request every placement again.
        if (initialized_) return;
        initialized_ = true;
        for (auto& p : placements_) load(p);
    }
    bool is_ready(const std::string& placement) const override {
        auto it = ready_.find(placement);
        if (it == ready_.end() || !it->second) return false;
        // The rewarded placement skips the interstitial cap; other placements need both a fill and
        // an open cap. An unknown placement has already been turned away above.
        return placement == kVidoraRewardedPlacement || house_->interstitial_ready();
    }
    void show(const std::string& placement, ResultCallback on_result) override {
        if (!is_ready(placement)) {
            // Posted rather than called, so the failure reaches the caller after show has
            // returned.
            if (on_result) post_to_main_thread([on_result] { on_result(ShowResult::Failed); });
            return;
        }
        ready_[placement] = false;
        const bool rewarded = placement == kVidoraRewardedPlacement;
        // The hook is stored in HouseAds, which this object owns a share of, so a strong reference
        // here would form a cycle while the overlay is queued.
        std::weak_ptr<HouseVidora> self = weak_from_this();
        HouseAds::OverlayHooks hooks;
        hooks.closed = [self, placement, on_result] {
            // Close is enabled only once the advert has played out, so a close is a finish.
            if (on_result) run_on_main_thread([on_result] { on_result(ShowResult::Finished); });
            // On the main thread the result callback has already run by now, so a show of the same
            // placement from inside it fails: the placement is not ready until this load fills.
            if (auto s = self.lock()) s->load(placement);
        };
        house_->show_overlay(rewarded ? HouseAdKind::RewardedVideo : HouseAdKind::Interstitial, "Vidora",
                             std::move(hooks));
    }

private:
    void load(const std::string& placement) {
        std::weak_ptr<HouseVidora> self = weak_from_this();
        house_->request([self, placement](bool filled) {
            if (auto s = self.lock()) s->ready_[placement] = filled;
        });
    }

    std::shared_ptr<HouseAds> house_;
    std::vector<std::string> placements_;
    bool initialized_ = false;
    std::map<std::string, bool> ready_;
};

class HouseApplovin : public ApplovinSdk {
public:
    explicit HouseApplovin(std::shared_ptr<HouseAds> house)
        : house_(std::move(house)), preloaded_(std::make_shared<bool>(false)) {}
    void set_sdk_key(const std::string&) override {}
    void initialize() override {}
    void preload_interstitial() override {
        std::weak_ptr<bool> p = preloaded_;
        house_->request([p](bool filled) {
            // A miss does not discard an advert already held: if one preload fills and a second
            // does not, the flag stays true. Two fills still allow only one show.
            if (auto s = p.lock()) *s = *s || filled;
        });
    }
    bool has_preloaded_interstitial() const override { return *preloaded_ && house_->interstitial_ready(); }
    void show_preloaded_interstitial() override {
        if (!has_preloaded_interstitial()) return;
        *preloaded_ = false;
        house_->show_overlay(HouseAdKind::Interstitial, "AppLovin", {});
    }

private:
    std::shared_ptr<HouseAds> house_;
    std::shared_ptr<bool> preloaded_;
};

class HouseStartApp : public StartAppSdk {
public:
    explicit HouseStartApp(std::shared_ptr<HouseAds> house) : house_(std::move(house)) {}
    void show_splash(const std::string& app_id) override {
        // Only the first successful call needs an id; after that the splash shows even when app_id
        // is empty.
        if (!set_up_) {
            if (app_id.empty()) return;  // set-up needs the application id
            set_up_ = true;
        }
        house_->show_overlay(HouseAdKind::Splash, "StartApp", {});
    }

private:
    std::shared_ptr<HouseAds> house_;
    bool set_up_ = false;
};

}  // namespace

// The SDKs own the HouseAds jointly with the returned set, while what HouseAds stores refers back
// to it weakly or not at all, so dropping the SDKs and the set can free it.
AdSdks make_house_sdks(std::shared_ptr<HouseAds> house) {
    AdSdks s;
    s.admob = std::make_shared<HouseAdmob>(house);
    s.vidora = std::make_shared<HouseVidora>(house, std::vector<std::string>{kVidoraInterstitialPlacement,
                                                                               kVidoraRewardedPlacement});
    s.applovin = std::make_shared<HouseApplovin>(house);
    s.startapp = std::make_shared<HouseStartApp>(house);
    // Moved last, since each SDK above takes its own copy of the pointer.
    s.house = std::move(house);
    return s;
}

}  // namespace ads
