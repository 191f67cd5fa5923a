// The rewarded video: AdMob first, the video-ad network second, and the reward counter.
#include <thread>

#include "ad_fixture.h"
#include "engine/ui/text.h"

using ads_test::AdTest;
using ads_test::facade_object;
using ads_test::scene_of;
using Lines = std::vector<std::string>;

namespace {

// The facade needs some placement to start with, but the tests that use this one go through the
// rewarded calls and never request it.
const char* kPlacements = R"([{"adSequence": ["AdmobInterstitial"], "failOver": "AdmobInterstitial"}])";
// The facade's counter label sits on a child of the facade, so it survives loads with it.
const char* kLabelChild = R"({"name": "Reward", "components": [{"type": "Text", "fields": {"text": "0"}}]})";
// The leading comma is needed because this text is appended to the fields already written for the
// facade. The path is relative to the facade, whose child is read below as "Ads/Reward".
const char* kLabelField = R"(, "rewardText": "./Reward")";

class RewardedTest : public AdTest {
protected:
    KorvexSdk& start_with_label() { return start(kPlacements, kLabelField, kLabelChild); }
    // This is the ad the facade asks next, as each request appends one. The returned shared_ptr
    // keeps an ad usable by the test after the facade has replaced it.
    std::shared_ptr<ads::ScriptedAds::Rewarded> newest() { return sdk->rewarded_ads.back(); }
};

}  // namespace

// The exact call list fixes the order: AdMob is asked first, the video network second, and only
// when both have nothing is one new AdMob ad created and loaded.
TEST_F(RewardedTest, NeitherNetworkReadyRequestsOneNewAdmobAd) {
    KorvexSdk& ads = start_with_label();
    clear_log();
    const size_t from = mark();
    ads.ShowRewardedVideo();
    EXPECT_EQ(sdk->calls_from(from), (Lines{"admob.rewarded.is_loaded", "vidora.is_ready rewardedVideo",
                                            "admob.rewarded.create reward-1", "admob.rewarded.load"}));
    EXPECT_EQ(ads.reward_count(), 0);
    EXPECT_EQ(label("Ads/Reward"), "0");
    EXPECT_TRUE(log_texts().empty());
}

TEST_F(RewardedTest, LoadedAdmobAdIsShownAndReplacedAtOnceAndRewardsLater) {
    KorvexSdk& ads = start_with_label();
    // The ad is taken before the show, because the same call appends its replacement and newest()
    // would then return the wrong one.
    auto shown = newest();
    shown->loaded = true;
    const size_t from = mark();
    ads.ShowRewardedVideo();
    // The video network is missing from this list since a loaded AdMob ad ends the search. The
    // replacement is requested within the call, without waiting for the ad to close.
    EXPECT_EQ(sdk->calls_from(from), (Lines{"admob.rewarded.is_loaded", "admob.rewarded.show",
                                            "admob.rewarded.create reward-1", "admob.rewarded.load"}));
    EXPECT_NE(newest(), shown);
    // The reward comes later through the shown ad's handlers; the SDK's amount is ignored.
    clear_log();
    shown->raise_opening();
    shown->raise_user_earned_reward(3, "coins");
    shown->raise_closed();
    EXPECT_EQ(log_texts(), (Lines{"HandleRewardedAdOpening event received",
                                  "HandleRewardedAdRewarded event received for 3 coins",
                                  "HandleRewardedAdClosed event received"}));
    // Each reward is worth a fixed 10, though the log line quotes the SDK's own amount of 3.
    EXPECT_EQ(ads.reward_count(), 10);
    EXPECT_EQ(label("Ads/Reward"), "10");
}

TEST_F(RewardedTest, HandlersLogEachEventAndRequestNothing) {
    start_with_label();
    struct Row {
        std::function<void(ads::AdmobRewardedAd&)> raise;
        std::string line;
    };
    const Row rows[] = {
        {[](auto& a) { a.raise_loaded(); }, "HandleRewardedAdLoaded event received"},
        {[](auto& a) { a.raise_failed_to_load("No fill"); },
         "HandleRewardedAdFailedToLoad event received with message: No fill"},
        {[](auto& a) { a.raise_opening(); }, "HandleRewardedAdOpening event received"},
        {[](auto& a) { a.raise_failed_to_show("Internal error"); },
         "HandleRewardedAdFailedToShow event received with message: Internal error"},
        {[](auto& a) { a.raise_closed(); }, "HandleRewardedAdClosed event received"},
        {[](auto& a) { a.raise_user_earned_reward(2.5, "gems"); }, "HandleRewardedAdRewarded event received for 2.5 gems"},
    };
    // The oldest ad of start-up was replaced long ago; its events still arrive.
    for (auto& ad : {sdk->rewarded_ads.front(), newest()}) {
        for (const Row& r : rows) {
            clear_log();
            const size_t from = mark();
            r.raise(*ad);
            EXPECT_EQ(log_texts(), Lines{r.line});
            // No handler may request an ad, not even after a failed load or a close. New ads come
            // from the show and availability calls.
            EXPECT_EQ(sdk->calls.size(), from) << r.line;
        }
    }
    // Of the six events only the earned reward pays, and it is raised once on each of the two ads:
    // 2 x 10 = 20.
    EXPECT_EQ(label("Ads/Reward"), "20");
}

TEST_F(RewardedTest, VideoNetworkRewardedVideoWatchedToTheEndRewards) {
    KorvexSdk& ads = start_with_label();
    sdk->vidora_ready["rewardedVideo"] = true;
    const size_t from = mark();
    ads.ShowRewardedVideo();
    EXPECT_EQ(sdk->calls_from(from), (Lines{"admob.rewarded.is_loaded", "vidora.is_ready rewardedVideo",
                                            "vidora.show rewardedVideo"}));
    clear_log();
    // The index picks the show by order of request, 0 being the first. The outcome arrives
    // separately, so nothing is earned until this call reports that the video finished.
    sdk->finish_vidora_show(0, ads::ShowResult::Finished);
    EXPECT_EQ(log_texts(), (Lines{"The ad was successfully shown."}));
    EXPECT_EQ(label("Ads/Reward"), "10");
}

TEST_F(RewardedTest, VideoNetworkSkippedOrFailedEarnsNothing) {
    KorvexSdk& ads = start_with_label();
    sdk->vidora_ready["rewardedVideo"] = true;
    ads.ShowRewardedVideo();
    ads.ShowRewardedVideo();
    clear_log();
    sdk->finish_vidora_show(0, ads::ShowResult::Skipped);
    sdk->finish_vidora_show(1, ads::ShowResult::Failed);
    // The entries are read instead of log_texts() because the test also needs the error flag: a
    // skipped video is an ordinary line, a failed one an error.
    auto entries = engine::debug_log().entries();
    // This has to stop the test, since the checks below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "The ad was skipped before reaching the end.");
    EXPECT_FALSE(entries[0].error);
    EXPECT_EQ(entries[1].text, "The ad failed to be shown.");
    EXPECT_TRUE(entries[1].error);
    EXPECT_EQ(ads.reward_count(), 0);
    EXPECT_EQ(label("Ads/Reward"), "0");
}

TEST_F(RewardedTest, TwoRewardsAcrossASceneChangeReadTwenty) {
    add_scene_json("Other", scene_of(R"({"name": "Level"})"));
    KorvexSdk& ads = start_with_label();
    newest()->loaded = true;
    ads.ShowRewardedVideo();
    // Showing the ad appended its replacement, so the shown ad is now the last but one.
    sdk->rewarded_ads[sdk->rewarded_ads.size() - 2]->raise_user_earned_reward(1, "coins");
    EXPECT_EQ(label("Ads/Reward"), "10");
    eng().load_scene("Other");
    frames(2);
    ASSERT_EQ(scene().name(), "Other");
    sdk->vidora_ready["rewardedVideo"] = true;
    // The facade is fetched again through Instance(), as code in the new scene would do. Its
    // counter and label child crossed the load with it, so the second reward makes 10 + 10 = 20.
    KorvexSdk::Instance()->ShowRewardedVideo();
    sdk->finish_vidora_show(0, ads::ShowResult::Finished);
    EXPECT_EQ(label("Ads/Reward"), "20");
}

// No label field is passed to start() here, so the counter has to work with no text to write to.
TEST_F(RewardedTest, GiveRewardWithoutALabelOnlyCounts) {
    KorvexSdk& ads = start(kPlacements);
    ads.GiveRewardToUser();
    ads.GiveRewardToUser();
    EXPECT_EQ(ads.reward_count(), 20);
}

TEST_F(RewardedTest, AvailabilityAsksBothNetworksAndReRequestsWhenNeither) {
    KorvexSdk& ads = start_with_label();
    size_t from = mark();
    // Asking is not free of effects: each answer of false also requests a new AdMob ad, so two
    // questions give two creates.
    EXPECT_FALSE(ads.isRewardedAvailable());
    EXPECT_FALSE(ads.isRewardedAvailable());
    EXPECT_EQ(count_since(from, "admob.rewarded.create"), 2);

    newest()->loaded = true;
    from = mark();
    EXPECT_TRUE(ads.isRewardedAvailable());
    // A loaded AdMob ad settles the question at once, so the video network is not asked.
    EXPECT_EQ(sdk->calls_from(from), (Lines{"admob.rewarded.is_loaded"}));

    newest()->loaded = false;
    sdk->vidora_ready["rewardedVideo"] = true;
    from = mark();
    EXPECT_TRUE(ads.isRewardedAvailable());
    // One ready network is enough, so AdMob's empty ad is left as it is and no other is requested.
    EXPECT_EQ(count_since(from, "admob.rewarded.create"), 0);
}

TEST_F(RewardedTest, AdmobInterstitialWithNothingLoadedAnswersFalseAndRequestsAgain) {
    KorvexSdk& ads = start(R"([{"adSequence": ["AdmobInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false}])");
    // Start-up has already created interstitials, so the test counts from here. The failover names
    // the same network and therefore only logs, which leaves exactly one new ad.
    const size_t before = sdk->interstitials.size();
    ads.ShowSequence(0);
    EXPECT_TRUE(logged("Failed: AdmobInterstitial"));
    EXPECT_EQ(sdk->interstitials.size(), before + 1);
    // Counting from call 0 takes in the start-up ads as well: as many loads as ads means that
    // creating and loading stay paired.
    EXPECT_EQ(count_since(0, "admob.interstitial.load"), static_cast<int>(before) + 1);
}

// --- events raised off the main thread --------------------------------------------------

TEST_F(RewardedTest, EventsFromAnotherThreadArriveOnTheMainThreadNextFrame) {
    KorvexSdk& ads = start_with_label();
    sdk->vidora_ready["rewardedVideo"] = true;
    ads.ShowRewardedVideo();
    auto ad = newest();
    clear_log();
    std::thread sdk_thread([&] {
        ad->raise_user_earned_reward(1, "coins");
        ad->raise_closed();
        sdk->finish_vidora_show(0, ads::ShowResult::Finished);
    });
    // The join comes before any check, so the events are surely queued and the test reads nothing
    // while the other thread writes.
    sdk_thread.join();
    // Nothing has touched the game yet: the events wait for the main thread.
    EXPECT_TRUE(log_texts().empty());
    EXPECT_EQ(ads.reward_count(), 0);
    EXPECT_EQ(ads::AdEventQueue::instance().pending(), 3u);

    // The log stamps its entries with the frame number. Finding frame_before + 1 on all of them
    // proves that the handlers ran inside the next frame and not on the raising thread.
    const auto frame_before = engine::time().frame;
    frame();
    EXPECT_EQ(log_texts(), (Lines{"HandleRewardedAdRewarded event received for 1 coins",
                                  "HandleRewardedAdClosed event received", "The ad was successfully shown."}));
    for (auto& e : engine::debug_log().entries()) EXPECT_EQ(e.frame, frame_before + 1);
    // The AdMob reward and the finished video pay 10 each; the close event pays nothing.
    EXPECT_EQ(label("Ads/Reward"), "20");
    EXPECT_EQ(ads::AdEventQueue::instance().pending(), 0u);
}

// The first event is queued while the facade still lives and is delivered in the frame that
// destroys it. The second is queued when the facade is gone and must vanish without a log line.
TEST_F(RewardedTest, EventsQueuedForADestroyedFacadeAreDropped) {
    KorvexSdk& ads = start_with_label();
    auto ad = newest();
    std::thread([&] { ad->raise_user_earned_reward(1, "coins"); }).join();
    engine::destroy(ads.game_object());
    frame();  // the facade goes at the end of this frame, after the queue ran
    std::thread([&] { ad->raise_user_earned_reward(1, "coins"); }).join();
    // This clears what the first event wrote, so the final check sees only the second one.
    clear_log();
    frame();
    EXPECT_TRUE(log_texts().empty());
}
