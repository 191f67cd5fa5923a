// The desktop ad SDKs: the game's own house adverts, shown as full-screen overlays.
//
//   HouseAds                 what is on screen, for the window runtime to draw and for the
//                            headless runner and tests to read and to press close:
//     overlay()              the full-screen advert on screen (None, Interstitial, RewardedVideo, Splash)
//     overlay_network()      which SDK showed it ("AdMob", "Vidora", "AppLovin", "StartApp")
//     seconds_left()         rewarded video: countdown left; interstitial: until close is enabled
//     close_enabled()        interstitial after 2 s, rewarded video once its 5 s are over, splash at once
//     press_close()          closes the overlay when close is enabled; the next queued one shows
//     banner_visible()       a loaded banner is shown as a strip at the top
//     interstitial_ready()   whether the shared frequency cap lets any network's interstitial
//                            be ready now; interstitial_wait() is the play time until it does
//   make_house_sdks(house)   the four SDKs backed by one HouseAds
//
// A request (banner, interstitial, rewarded ad, AppLovin preload, video placement) becomes
// ready after `latency` seconds and fills with chance `fill_rate`, drawn from a generator
// seeded with `seed`, so runs repeat exactly. All timing is unscaled time, advanced by
// AdEventPump once per frame: adverts run while the game is paused at time scale 0.
//
// Interstitials are capped as real networks cap them: none is ready in the first
// `interstitial_start_delay` seconds, and after one shows (any network, a failover's too)
// none is ready again for `interstitial_cooldown` seconds. Both count on the play clock:
// unscaled time of the frames that run at a time scale above 0, so the pause, the focus-loss
// pause and a stopped end panel do not count, and slow motion counts in full. A network
// keeps loading meanwhile; it simply answers "not ready", and the facade fails over as it
// always does. Rewarded videos and the splash are not capped. Every full-screen advert that
// goes up logs "house ads: showing <kind> from <network>". Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdSdks.h"

namespace ads {

enum class HouseAdKind { None, Interstitial, RewardedVideo, Splash };
// "interstitial", "rewarded video", "splash", "none": for the log and the report.
const char* house_ad_kind_name(HouseAdKind kind);

inline constexpr double kHouseInterstitialCloseDelay = 2.0;
// The banner strip's height at the 1280x720 reference; the UI keeps clear of it.
inline constexpr float kHouseBannerHeight = 56;
inline constexpr double kHouseRewardedCountdown = 5.0;
inline constexpr double kHouseRewardAmount = 1.0;
inline constexpr const char* kHouseRewardType = "reward";

class HouseAds {
public:
    explicit HouseAds(HouseAdSettings settings);

    const HouseAdSettings& settings() const { return settings_; }
    double now() const { return now_; }

    // --- on screen ----------------------------------------------------------------------
    HouseAdKind overlay() const;
    std::string overlay_network() const;
    double seconds_left() const;
    bool close_enabled() const;
    // Overlays waiting behind the one on screen.
    int queued_overlays() const;
    // False, and nothing changes, when no overlay is up or its close is not yet enabled.
    bool press_close();
    bool banner_visible() const;

    // Advances requests and the overlay on screen by `dt` seconds of unscaled time; the play
    // clock moves too unless `game_halted` (time scale 0).
    void tick(double dt, bool game_halted = false);

    // --- the interstitials' frequency cap --------------------------------------------------
    double play_clock() const { return play_clock_; }
    bool interstitial_ready() const;
    double interstitial_wait() const;
    int interstitials_shown() const { return interstitials_shown_; }

    // --- used by the house SDKs ------------------------------------------------------------
    // `done(filled)` runs from tick once the latency has passed.
    void request(std::function<void(bool filled)> done);
    struct OverlayHooks {
        std::function<void()> earned;  // rewarded video: the countdown has ended
        std::function<void()> closed;
    };
    void show_overlay(HouseAdKind kind, std::string network, OverlayHooks hooks);

    struct BannerState {
        bool loaded = false;
        bool visible = false;
        bool destroyed = false;
    };
    std::shared_ptr<BannerState> add_banner();

private:
    struct Pending {
        double ready_at;
        std::uint64_t seq;
        std::function<void(bool)> done;
    };
    struct Overlay {
        HouseAdKind kind;
        std::string network;
        OverlayHooks hooks;
        double shown_for = 0;
        bool earned = false;
    };
    bool draw_fill();
    void advance_overlay(double dt);

    HouseAdSettings settings_;
    double now_ = 0;
    double play_clock_ = 0;
    double last_interstitial_ = 0;  // on the play clock
    int interstitials_shown_ = 0;
    std::uint64_t rng_;
    std::uint64_t seq_ = 0;
    std::vector<Pending> pending_;
    std::deque<Overlay> overlays_;
    std::vector<std::weak_ptr<BannerState>> banners_;
};

AdSdks make_house_sdks(std::shared_ptr<HouseAds> house);

}  // namespace ads
