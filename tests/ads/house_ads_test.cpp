// The desktop house adverts: latency, fill, the overlays and their close buttons, all on
// unscaled time.
#include "ad_fixture.h"
#include "ads/HouseAds.h"

using ads::HouseAdKind;
using ads_test::AdTest;
using Lines = std::vector<std::string>;

namespace {

class HouseAdTest : public AdTest {
protected:
    // Runs after AdTest's constructor has installed the scripted SDKs and removes them again, so
    // the facade made by start_house() uses the house adverts.
    HouseAdTest() { ads::AdSdks::reset(); }

    // The settings travel as scene fields, written with six decimals by std::to_string. `extra`
    // follows the last of them and needs its own leading comma.
    KorvexSdk& start_house(const std::string& placements, double fill, double latency, int seed = 1,
                           const std::string& extra = "") {
        KorvexSdk& f = start(placements, ", \"houseAdFillRate\": " + std::to_string(fill) +
                                             ", \"houseAdLatency\": " + std::to_string(latency) +
                                             ", \"houseAdSeed\": " + std::to_string(seed) + extra);
        // Looked up after start(), when the facade has set the house adverts up. The pointer is
        // borrowed, and a null one throws here rather than being dereferenced in a test.
        house = ads::house_ads();
        if (!house) throw std::runtime_error("house ads not in use");
        return f;
    }

    ads::HouseAds* house = nullptr;
};

// The failover is the same network, so a failed attempt has no other one to fall back on. With
// skipFirst off, the first ShowSequence already counts.
const char* kAdmobOnly = R"([{"adSequence": ["AdmobInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false}])";

}  // namespace

TEST_F(HouseAdTest, TheFacadeUsesHouseAdsWithItsSceneSettings) {
    // 0.25 and 3.5 survive the trip through six decimals exactly, so they can be compared as
    // doubles.
    start_house(kAdmobOnly, 0.25, 3.5, 9);
    EXPECT_DOUBLE_EQ(house->settings().fill_rate, 0.25);
    EXPECT_DOUBLE_EQ(house->settings().latency, 3.5);
    EXPECT_EQ(house->settings().seed, 9u);
}

TEST_F(HouseAdTest, InterstitialIsReadyOnlyAfterTheLatencyEvenWhilePaused) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 2.0);
    eng().set_time_scale(0);  // a paused game: adverts still load and show
    // With the frame from start(), about 1.92 seconds have passed, just short of the latency of 2.
    run(1.9);
    clear_log();
    ads.ShowSequence(0);  // the start-up request is not ready yet; this attempt requests again
    EXPECT_EQ(log_texts(), (Lines{"0", "AdmobInterstitial", "Failed: AdmobInterstitial"}));
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
    // The failed attempt made a new request, and these 2 seconds cover its full latency.
    run(2.0);
    clear_log();
    ads.ShowSequence(0);
    EXPECT_EQ(log_texts(), (Lines{"0", "AdmobInterstitial"}));
    EXPECT_EQ(house->overlay(), HouseAdKind::Interstitial);
    EXPECT_EQ(house->overlay_network(), "AdMob");
    // The single frame in start() ran before the pause and is all the game time there is.
    EXPECT_DOUBLE_EQ(engine::time().now, 1.0 / 60.0);  // no game time passed meanwhile
}

TEST_F(HouseAdTest, InterstitialCanBeClosedAfterTwoSeconds) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5);
    run(1);
    ads.ShowSequence(0);
    ASSERT_EQ(house->overlay(), HouseAdKind::Interstitial);
    eng().set_time_scale(0);
    run(1.0);
    EXPECT_FALSE(house->close_enabled());
    EXPECT_NEAR(house->seconds_left(), 1.0, 1e-6);
    // A press that comes too early returns false and leaves the overlay up.
    EXPECT_FALSE(house->press_close());
    EXPECT_EQ(house->overlay(), HouseAdKind::Interstitial);
    // Together with the second before, this reaches the two seconds after which an interstitial
    // can be closed.
    run(1.0);
    EXPECT_TRUE(house->close_enabled());
    EXPECT_TRUE(house->press_close());
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
}

TEST_F(HouseAdTest, NoFillMeansNothingIsEverReady) {
    KorvexSdk& ads = start_house(kAdmobOnly, 0.0, 0.5);
    // A request is refused after its latency of 0.5, not at once, so time must pass before the "No
    // fill" line can appear.
    run(2);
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
    eng().set_time_scale(0);
    clear_log();
    ads.ShowRewardedVideo();
    ASSERT_EQ(house->overlay(), HouseAdKind::RewardedVideo);
    EXPECT_FALSE(house->close_enabled());
    // The opening event is checked after a frame has run. That frame also counts towards the five
    // seconds, hence the 1/60 in the remaining time below.
    frame();
    EXPECT_EQ(log_texts(), (Lines{"HandleRewardedAdOpening event received"}));
    run(4.0);
    EXPECT_NEAR(house->seconds_left(), 5.0 - 4.0 - 1.0 / 60.0, 1e-6);
    EXPECT_FALSE(house->press_close());
    EXPECT_EQ(ads.reward_count(), 0);
    run(1.0);
    EXPECT_TRUE(logged("HandleRewardedAdRewarded event received for 1 reward"));
    // Checked before the close button is pressed: the reward comes with the end of the countdown,
    // not with closing. One video adds 10, although the event line speaks of 1 reward.
    EXPECT_EQ(ads.reward_count(), 10);
    EXPECT_TRUE(house->close_enabled());
    EXPECT_TRUE(house->press_close());
    EXPECT_TRUE(logged("HandleRewardedAdClosed event received"));
    EXPECT_EQ(house->overlay(), HouseAdKind::None);
}

TEST_F(HouseAdTest, VideoNetworkRewardedVideoQueuesBehindAdmobAndFinishes) {
    // VidoraInterstitial is listed so that the facade starts that network; otherwise the second
    // video would have no source.
    KorvexSdk& ads = start_house(R"([{"adSequence": ["VidoraInterstitial"], "failOver": "VidoraInterstitial"}])",
                                 1.0, 1.0);
    run(1.1);
    ads.ShowRewardedVideo();  // AdMob's
    ads.ShowRewardedVideo();  // AdMob's replacement is still loading: the network's video
    EXPECT_EQ(house->overlay_network(), "AdMob");
    EXPECT_EQ(house->queued_overlays(), 1);
    run(5);
    ASSERT_TRUE(house->press_close());
    ASSERT_EQ(house->overlay(), HouseAdKind::RewardedVideo);
    EXPECT_EQ(house->overlay_network(), "Vidora");
    // The second video's countdown begins when it comes up, so it needs five seconds of its own
    // even though it was queued from the start.
    run(5);
    clear_log();
    ASSERT_TRUE(house->press_close());
    EXPECT_EQ(log_texts(), (Lines{"The ad was successfully shown."}));
    // Ten for each of the two videos.
    EXPECT_EQ(ads.reward_count(), 20);
}

TEST_F(HouseAdTest, BannerStripShowsOnceLoadedAndHides) {
    KorvexSdk& ads = start_house(kAdmobOnly, 1.0, 0.5);
    ads.ShowBanner();
    EXPECT_FALSE(house->banner_visible());
    // The latency runs from ShowBanner, which made a new banner in place of the start-up one.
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
    // Set on the running facade between two calls, which shows that the id is read at the time of
    // the call and not at start-up.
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
    // The interstitial on screen is not counted among the queued ones.
    EXPECT_EQ(house->queued_overlays(), 1);
    run(1);  // the splash waits: its time has not started
    // The second of the two seconds that the interstitial needs before it can be closed.
    run(1);
    ASSERT_TRUE(house->press_close());
    EXPECT_EQ(house->overlay(), HouseAdKind::Splash);
}

// --- the generator behind the fill rate ---------------------------------------------------

std::vector<bool> fills(double rate, unsigned seed, int n) {
    ads::HouseAds h({rate, 0.25, seed});
    std::vector<bool> out;
    // The callbacks hold `out` by reference and run inside tick(), so both must stay in this
    // function.
    for (int i = 0; i < n; ++i) h.request([&out](bool f) { out.push_back(f); });
    h.tick(0.2);
    EXPECT_TRUE(out.empty());  // not before the latency
    // 0.2 and 0.05 add up to the latency of 0.25, so an answer is due as soon as the latency is
    // reached, not a tick later.
    h.tick(0.05);
    return out;
}

TEST(HouseAdFill, FillRateIsHonouredAndRepeatableForASeed) {
    const auto a = fills(0.3, 42, 1000);
    ASSERT_EQ(a.size(), 1000u);
    const auto filled = std::count(a.begin(), a.end(), true);
    // About 300 of 1000 are expected, with a standard deviation near 14.5, so the limits lie some
    // four deviations away on either side.
    EXPECT_GT(filled, 240);
    EXPECT_LT(filled, 360);
    // Each call to fills() builds a new HouseAds, so equal results come from the seed and not from
    // shared state.
    EXPECT_EQ(fills(0.3, 42, 1000), a);
    EXPECT_NE(fills(0.3, 43, 1000), a);
    // The ends of the range must be exact: one miss at rate 1 or one fill at rate 0 fails the
    // test.
    const auto all = fills(1.0, 5, 50);
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 50);
    const auto none = fills(0.0, 5, 50);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}
