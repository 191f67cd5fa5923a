// The desktop house adverts: latency, fill, the overlays and their close buttons, all on
// unscaled time.
#include "ad_fixture.h"
#include "ads/HouseAdLayout.h"
#include "ads/HouseAds.h"
#include "engine/input/player_devices.h"

using ads::HouseAdKind;
using ads_test::AdTest;
using Lines = std::vector<std::string>;

namespace {

// Puts the desktop house adverts behind the facade in place of the scripted SDKs. The base
// constructor installs the scripted ones, so this constructor has to undo that before a scene
// loads. start_house() then builds the facade and picks up the house adverts it brought into use,
// and the tests drive both: the facade to ask for adverts, `house` to look at overlays and close
// them.
class HouseAdTest : public AdTest {
protected:
    HouseAdTest() { ads::AdSdks::reset(); }

    // Must run before a test touches `house`. The settings are spliced into the facade's JSON as
    // text, which is why each piece, `cap` and `extra` included, begins with a comma. `cap` is
    // read here, at the call, so a derived fixture or a test can change it beforehand.
    KorvexSdk& start_house(const std::string& placements, double fill, double latency, int seed = 1,
                           const std::string& extra = "") {
        KorvexSdk& f = start(placements, ", \"houseAdFillRate\": " + std::to_string(fill) +
                                             ", \"houseAdLatency\": " + std::to_string(latency) +
                                             ", \"houseAdSeed\": " + std::to_string(seed) + cap + extra);
        // Asked for only after start() has loaded the scene and stepped a frame, since the facade
        // sets the house adverts up. A throw is used because ASSERT_ macros need a function
        // returning void, and this one returns a reference.
        house = ads::house_ads();
        if (!house) throw std::runtime_error("house ads not in use");
        return f;
    }

    // Not owned, and null until start_house() has run.
    ads::HouseAds* house = nullptr;
    // These tests are about the overlays themselves: no frequency cap unless a test sets one.
    std::string cap = R"(, "houseAdInterstitialStartDelay": 0, "houseAdInterstitialCooldown": 0)";
};

// One network that is also its own failover, so a request that finds nothing logs a single
// "Failed:" line and no "fail over result" line.
const char* kAdmobOnly = R"([{"adSequence": ["AdmobInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false}])";

}  // namespace

TEST_F(HouseAdTest, TheFacadeUsesHouseAdsWithItsSceneSettings) {
    // Values unlike the defaults and unlike each other, so a setting that is dropped or swapped
    // with its neighbour shows.
    start_house(kAdmobOnly, 0.25, 3.5, 9);
    EXPECT_DOUBLE_EQ(house->settings().fill_rate, 0.25);
    EXPECT_DOUBLE_EQ(house->settings().latency, 3.5);
    EXPECT_EQ(house->settings().seed, 9u);
}

TEST_F(HouseAdTest, InterstitialIsReadyOnlyAfterTheLatencyEvenWhilePaused) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 2.0);
    eng().set_time_scale(0);  // a paused game: adverts still load and show
    run(1.9);
    clear_log();
    ads.ShowSequence(0);  // the start-up request is not ready yet; this attempt requests again
    EXPECT_EQ(log_texts(), (Lines{"0", "AdmobInterstitial", "Failed: AdmobInterstitial"}));
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
    // A whole latency from the failed attempt, so an advert requested by that attempt is ready
    // too.
    run(2.0);
    clear_log();
    ads.ShowSequence(0);
    EXPECT_EQ(log_texts(), (Lines{"0", "AdmobInterstitial", "house ads: showing interstitial from AdMob"}));
    EXPECT_EQ(house->overlay(), HouseAdKind::Interstitial);
    EXPECT_EQ(house->overlay_network(), "AdMob");
    // The one frame is the step start() makes before the time scale drops to 0; the 3.9 seconds
    // run since then added nothing to game time.
    EXPECT_DOUBLE_EQ(engine::time().now, 1.0 / 60.0);  // no game time passed meanwhile
}

TEST_F(HouseAdTest, InterstitialCanBeClosedAfterTwoSeconds) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5);
    run(1);
    ads.ShowSequence(0);
    ASSERT_EQ(house->overlay(), HouseAdKind::Interstitial);
    eng().set_time_scale(0);
    // Halfway through the two-second delay: one second is left, and press_close() must refuse and
    // leave the overlay up.
    run(1.0);
    EXPECT_FALSE(house->close_enabled());
    EXPECT_NEAR(house->seconds_left(), 1.0, 1e-6);
    EXPECT_FALSE(house->press_close());
    EXPECT_EQ(house->overlay(), HouseAdKind::Interstitial);
    run(1.0);
    EXPECT_TRUE(house->close_enabled());
    EXPECT_TRUE(house->press_close());
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
}

TEST_F(HouseAdTest, NoFillMeansNothingIsEverReady) {
    KorvexSdk& ads = start_house(kAdmobOnly, 0.0, 0.5);
    run(2);
    // An unfilled request still answers once its latency is over; the failure arrives as an event
    // and is not silently dropped.
    EXPECT_TRUE(logged("HandleRewardedAdFailedToLoad event received with message: No fill"));
    EXPECT_FALSE(ads.isRewardedAvailable());
    clear_log();
    ads.ShowSequence(0);
    EXPECT_TRUE(logged("Failed: AdmobInterstitial"));
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
}

TEST_F(HouseAdTest, RewardedVideoCountsDownFiveSecondsThenRewardsAndCloses) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 1.0);
    run(1.1);
    EXPECT_TRUE(logged("HandleRewardedAdLoaded event received"));
    ASSERT_TRUE(ads.isRewardedAvailable());
    // From here the countdown has to advance on unscaled time alone.
    eng().set_time_scale(0);
    clear_log();
    ads.ShowRewardedVideo();
    ASSERT_EQ(house->overlay(), HouseAdKind::RewardedVideo);
    EXPECT_FALSE(house->close_enabled());
    frame();
    EXPECT_EQ(log_texts(),
              (Lines{"house ads: showing rewarded video from AdMob", "HandleRewardedAdOpening event received"}));
    run(4.0);
    // The single frame stepped above counts as well: 5 - 4 - 1/60 leaves about 0.983 s, so there
    // is no reward yet and the close is refused. The next full second takes it past zero.
    EXPECT_NEAR(house->seconds_left(), 5.0 - 4.0 - 1.0 / 60.0, 1e-6);
    EXPECT_FALSE(house->press_close());
    EXPECT_EQ(ads.reward_count(), 0);
    run(1.0);
    EXPECT_TRUE(logged("HandleRewardedAdRewarded event received for 1 reward"));
    // One video is worth 10, whatever the "1 reward" in the event's text says.
    EXPECT_EQ(ads.reward_count(), 10);
    EXPECT_TRUE(house->close_enabled());
    EXPECT_TRUE(house->press_close());
    EXPECT_TRUE(logged("HandleRewardedAdClosed event received"));
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
}

TEST_F(HouseAdTest, VideoNetworkRewardedVideoQueuesBehindAdmobAndFinishes) {
    KorvexSdk& ads = start_house(R"([{"adSequence": ["VidoraInterstitial"], "failOver": "VidoraInterstitial"}])",
                                 1.0, 1.0);
    run(1.1);
    ads.ShowRewardedVideo();  // AdMob's
    ads.ShowRewardedVideo();  // AdMob's replacement is still loading: the network's video
    EXPECT_EQ(house->overlay_network(), "AdMob");
    EXPECT_EQ(house->queued_overlays(), 1);
    // Only the overlay in front counts down. These five seconds finish AdMob's video, and the one
    // behind it needs five of its own after the close.
    run(5);
    ASSERT_TRUE(house->press_close());
    ASSERT_EQ(house->overlay(), HouseAdKind::RewardedVideo);
    EXPECT_EQ(house->overlay_network(), "Vidora");
    run(5);
    // Cleared after the countdown and just before the close, so the line expected below is shown
    // to come with the close itself.
    clear_log();
    ASSERT_TRUE(house->press_close());
    EXPECT_EQ(log_texts(), (Lines{"The ad was successfully shown."}));
    // Two finished videos at 10 each.
    EXPECT_EQ(ads.reward_count(), 20);
}

TEST_F(HouseAdTest, BannerStripShowsOnceLoadedAndHides) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5);
    // The banner is asked for here and takes its 0.5 s latency from this call, so it cannot be
    // visible at once.
    ads.ShowBanner();
    EXPECT_FALSE(house->banner_visible());
    run(0.5);
    EXPECT_TRUE(house->banner_visible());
    ads.HideBanner();
    EXPECT_FALSE(house->banner_visible());
    ads.ShowBanner();  // the old banner is gone; the new one loads
    EXPECT_FALSE(house->banner_visible());
    run(0.5);
    EXPECT_TRUE(house->banner_visible());
}

TEST_F(HouseAdTest, SplashNeedsTheStartAppIdAndClosesAtOnce) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5);
    ads.ShowSplashAd();
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
    // The fixture's facade leaves this id unset, which is why the first call showed nothing.
    // Setting it on the live facade is enough, as the id is looked at when the splash is asked
    // for. No time is run before the overlay is expected: a splash has no latency.
    ads.GPStartAppID = "start-1";
    ads.ShowSplashAd();
    EXPECT_EQ(house->overlay(), HouseAdKind::Splash);
    EXPECT_TRUE(house->close_enabled());
    EXPECT_TRUE(house->press_close());
}

TEST_F(HouseAdTest, OverlaysShownTogetherQueueBehindEachOther) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5, 1, R"(, "GPStartAppID": "start-1")");
    run(1);
    ads.ShowSequence(0);
    ads.ShowSplashAd();
    EXPECT_EQ(house->overlay(), HouseAdKind::Interstitial);
    EXPECT_EQ(house->queued_overlays(), 1);
    // Two runs of one second add up to the interstitial's close delay; its close then brings the
    // splash forward.
    run(1);  // the splash waits: its time has not started
    run(1);
    ASSERT_TRUE(house->press_close());
    EXPECT_EQ(house->overlay(), HouseAdKind::Splash);
}

// --- the interstitials' frequency cap ----------------------------------------------------

namespace {

class HouseAdCapTest : public HouseAdTest {
protected:
    // The base part is already built, so its zero delays are in `cap` and can be dropped before
    // start_house() reads them.
    HouseAdCapTest() { cap.clear(); }  // the facade's own defaults: 60 s, then 180 s

    // One request of placement 0; what it logged.
    Lines request(KorvexSdk& ads) {
        // Cleared first, so the returned lines belong to this request alone and can be compared
        // whole.
        clear_log();
        ads.ShowSequence(0);
        return log_texts();
    }
    // The extra 0.1 s steps clear of the exact boundary. That time also moves the play clock when
    // the game is not paused. A failed ASSERT_ leaves only this helper; the calling test goes on.
    void close_advert() {
        run(ads::kHouseInterstitialCloseDelay + 0.1);
        ASSERT_TRUE(house->press_close());
    }
    // Runs until the play clock reads `t`.
    void play_until(double t) { run(t - house->play_clock()); }
};

struct CapNetwork {
    const char* name;  // in the placement and the facade's log
    const char* sdk;   // in the house ads' own line
};

// Runs the same cap test once for each network, as the cap must hold whichever one a placement
// names.
class EveryNetwork : public HouseAdCapTest, public ::testing::WithParamInterface<CapNetwork> {};

}  // namespace

TEST_P(EveryNetwork, WaitsAMinuteAfterStartThenThreeMinutesAfterEachShow) {
    const std::string name = GetParam().name;
    KorvexSdk& ads = start_house(R"([{"adSequence": [")" + name + R"("], "failOver": ")" + name +
                                     R"(", "skipFirst": false}])",
                                 1.0, 0.05);
    const Lines failed{"0", name, "Failed: " + name};
    const Lines shown{"0", name, std::string("house ads: showing interstitial from ") + GetParam().sdk};

    // With a latency of 0.05 s loading is long over, so only the start delay can make the request
    // at 59.9 s fail. That failed request must not push the delay back: 0.2 s later the advert
    // shows.
    play_until(59.9);  // every network has long loaded its advert
    EXPECT_EQ(request(ads), failed);
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
    play_until(60.1);
    EXPECT_EQ(request(ads), shown);
    ASSERT_EQ(house->overlay(), HouseAdKind::Interstitial);
    // The cooldown counts from the show, not from the close, so the 2.1 s the advert stays up are
    // part of the 180.
    const double shown_at = house->play_clock();
    close_advert();

    play_until(shown_at + 179.9);
    EXPECT_EQ(request(ads), failed);
    // 180 s of cooldown less the 179.9 s played since the show.
    EXPECT_NEAR(house->interstitial_wait(), 0.1, 1e-6);
    play_until(shown_at + 180.1);
    EXPECT_EQ(request(ads), shown);
    EXPECT_EQ(house->interstitials_shown(), 2);
}

// The SDK name labels each case, since a test name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(HouseAdCap, EveryNetwork,
                         ::testing::Values(CapNetwork{"AdmobInterstitial", "AdMob"},
                                           CapNetwork{"VidoraInterstitial", "Vidora"},
                                           CapNetwork{"ApplovinInterstitial", "AppLovin"}),
                         [](const auto& info) { return std::string(info.param.sdk); });

TEST_F(HouseAdCapTest, FailoverLogsAsEverWhileCappedAndAFailoversShowStartsTheCap) {
    // AdMob's start-up interstitial is ready at 70 s, AppLovin's preload (5 s in) at 75 s.
    KorvexSdk& ads = start_house(R"([{"adSequence": ["ApplovinInterstitial", "VidoraInterstitial"],
                                      "failOver": "AdmobInterstitial", "skipFirst": false}])",
                                 1.0, 70.0);
    // Past the 60 s start delay and between the two load times, so AppLovin fails for want of an
    // advert and not because of the cap.
    play_until(72);
    // The rotation's AppLovin has nothing yet; the failover's first try shows AdMob's, and
    // its second finds nothing, as it always has.
    EXPECT_EQ(request(ads), (Lines{"1", "ApplovinInterstitial", "Failed: ApplovinInterstitial",
                                   "house ads: showing interstitial from AdMob", "fail over result False"}));
    ASSERT_EQ(house->overlay_network(), "AdMob");
    close_advert();
    // AdMob's replacement, asked for around 72 s, needs 70 s and is in by about 142 s, while the
    // cooldown lasts until about 252 s. The logged number is the rotation's next position:
    // AppLovin, first of two, logs 1, and Vidora, the second, wraps to 0.
    play_until(150);  // every network has loaded again by now, and none may show
    EXPECT_EQ(request(ads), (Lines{"0", "VidoraInterstitial", "Failed: VidoraInterstitial", "fail over result False"}));
    EXPECT_EQ(request(ads), (Lines{"1", "ApplovinInterstitial", "Failed: ApplovinInterstitial", "fail over result False"}));
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
    EXPECT_EQ(house->interstitials_shown(), 1);
}

TEST_F(HouseAdCapTest, ThePauseDoesNotCountAndSlowMotionCountsInFull) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 1.0);
    play_until(30);
    eng().set_time_scale(0);  // paused for five minutes
    run(300);
    EXPECT_NEAR(house->play_clock(), 30, 1e-6);
    EXPECT_EQ(request(ads), (Lines{"0", "AdmobInterstitial", "Failed: AdmobInterstitial"}));
    eng().set_time_scale(0.05);
    // Scaled time would add only 30.1 * 0.05 = 1.5 s and leave the cap closed at about 31.5 s; the
    // play clock takes the full 30.1 s.
    run(30.1);
    EXPECT_NEAR(house->play_clock(), 60.1, 1e-6);
    EXPECT_EQ(request(ads), (Lines{"0", "AdmobInterstitial", "house ads: showing interstitial from AdMob"}));
}

TEST_F(HouseAdCapTest, RewardedVideosAndTheSplashAreNotCappedAndStartNoCap) {
    KorvexSdk& ads = start_house(R"([{"adSequence": ["VidoraInterstitial"], "failOver": "VidoraInterstitial",
                                      "skipFirst": false}])",
                                 1.0, 1.0, 1, R"(, "GPStartAppID": "start-1")");
    // Well inside the start delay, when an interstitial would be refused.
    play_until(2);
    ads.ShowSplashAd();
    ASSERT_EQ(house->overlay(), HouseAdKind::Splash);
    ASSERT_TRUE(house->press_close());
    ASSERT_TRUE(ads.isRewardedAvailable());
    ads.ShowRewardedVideo();  // AdMob's
    ads.ShowRewardedVideo();  // AdMob's next is still loading: the video network's
    ASSERT_EQ(house->overlay(), HouseAdKind::RewardedVideo);
    run(ads::kHouseRewardedCountdown + 0.1);
    ASSERT_TRUE(house->press_close());
    ASSERT_EQ(house->overlay_network(), "Vidora");
    run(ads::kHouseRewardedCountdown + 0.1);
    ASSERT_TRUE(house->press_close());
    EXPECT_EQ(ads.reward_count(), 20);
    EXPECT_EQ(house->interstitials_shown(), 0);
    // Were the splash or a video to start the cooldown, nothing could show before about 182 s. The
    // request succeeds as soon as the start delay is over.
    play_until(60.1);
    EXPECT_EQ(request(ads), (Lines{"0", "VidoraInterstitial", "house ads: showing interstitial from Vidora"}));
}

TEST_F(HouseAdCapTest, TheCapIsTheFacadesSceneSetting) {
    start_house(kAdmobOnly, 1.0, 1.0, 1, R"(, "houseAdInterstitialCooldown": 45, "houseAdInterstitialStartDelay": -3)");
    EXPECT_DOUBLE_EQ(house->settings().interstitial_cooldown, 45);
    EXPECT_DOUBLE_EQ(house->settings().interstitial_start_delay, 0);  // below 0 counts as none
    // Tells of the cap alone: one frame has been played, and with a latency of 1 s no advert can
    // have loaded yet.
    EXPECT_TRUE(house->interstitial_ready());
    EXPECT_DOUBLE_EQ(ads::HouseAdSettings{}.interstitial_cooldown, 180);
    EXPECT_DOUBLE_EQ(ads::HouseAdSettings{}.interstitial_start_delay, 60);
}

// --- the close button's label --------------------------------------------------------------

TEST_F(HouseAdTest, TheCloseButtonCountsDownThenNamesTheCloseOfTheDeviceInUse) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5, 1, R"(, "GPStartAppID": "start-1")");
    engine::PlayerDevices& devices = engine::player_devices();
    // Press and release each get a frame of their own, so the devices see both. The pad stays
    // connected afterwards, with no button held.
    auto pad_press = [&](const char* button) {
        engine::PadState pressed;
        pressed.buttons[button] = true;
        devices.set_pads({pressed});
        frame();
        devices.set_pads({engine::PadState{}});
        frame();
    };
    EXPECT_EQ(ads::house_ad_close_label(), "");  // nothing up
    run(1);
    ads.ShowSequence(0);
    ASSERT_EQ(house->overlay(), HouseAdKind::Interstitial);
    EXPECT_EQ(ads::house_ad_close_label(), "2");
    run(1.1);
    // Seconds are rounded up: 0.9 s left reads "1", so the label never counts down to "0" before
    // the close opens.
    EXPECT_EQ(ads::house_ad_close_label(), "1");
    run(0.9);
    EXPECT_EQ(ads::house_ad_close_label(), "Close (Esc)");
    // Y and not B, because B would press the close and end the advert.
    pad_press("y");  // a pad in hand: the close names B
    EXPECT_EQ(ads::house_ad_close_label(), "Close (B)");
    devices.key_down("Left");  // taken by the advert, and the keyboard is in use again
    frame();
    devices.key_up("Left");
    frame();
    EXPECT_EQ(ads::house_ad_close_label(), "Close (Esc)");
    devices.set_prompt_choice(engine::PromptChoice::Gamepad);  // fixed in Settings
    EXPECT_EQ(ads::house_ad_close_label(), "Close (B)");
    // Back to following the device in use; otherwise the "Close (Esc)" expected after the rewarded
    // video would still name B.
    devices.set_prompt_choice(engine::PromptChoice::Auto);
    ASSERT_TRUE(house->press_close());

    ads.ShowRewardedVideo();  // counts its five seconds first
    ASSERT_EQ(house->overlay(), HouseAdKind::RewardedVideo);
    EXPECT_EQ(ads::house_ad_close_label(), "5");
    run(ads::kHouseRewardedCountdown + 0.1);
    EXPECT_EQ(ads::house_ad_close_label(), "Close (Esc)");
    pad_press("b");  // B names it and presses it
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
    ads.ShowSplashAd();  // closes at once
    EXPECT_EQ(ads::house_ad_close_label(), "Close (B)");
}

// --- the generator behind the fill rate ---------------------------------------------------

std::vector<bool> fills(double rate, unsigned seed, int n) {
    // Built directly with fill rate, latency and seed, with no facade or scene, and its clock
    // moved by hand through tick().
    ads::HouseAds h({rate, 0.25, seed});
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) h.request([&out](bool f) { out.push_back(f); });
    h.tick(0.2);
    EXPECT_TRUE(out.empty());  // not before the latency
    // 0.2 + 0.05 reaches the 0.25 s latency exactly, so every request has answered before `out` is
    // returned.
    h.tick(0.05);
    return out;
}

TEST(HouseAdFill, FillRateIsHonouredAndRepeatableForASeed) {
    const auto a = fills(0.3, 42, 1000);
    ASSERT_EQ(a.size(), 1000u);
    const auto filled = std::count(a.begin(), a.end(), true);
    // About 300 fills are expected from 1000 requests at 0.3, with a standard deviation near 14.5;
    // the bounds lie some four deviations out. The seed is fixed, so the count is the same on each
    // run.
    EXPECT_GT(filled, 240);
    EXPECT_LT(filled, 360);
    EXPECT_EQ(fills(0.3, 42, 1000), a);
    EXPECT_NE(fills(0.3, 43, 1000), a);
    // The ends of the range must be exact, with no stray miss at 1 and no stray fill at 0.
    const auto all = fills(1.0, 5, 50);
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 50);
    const auto none = fills(0.0, 5, 50);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}
