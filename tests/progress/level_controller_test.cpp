// The level controller: level start, the countdown, the two endings and the buttons.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "gameplay_scene.h"
#include "progress/GameManager.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"

namespace progress_test {
namespace {

class LevelControllerTest : public PlayTest {};

TEST_F(LevelControllerTest, LevelStartResetsThePlayAndAsksForPlacementOne) {
    GameManager::isTimerActive = true;  // left over from an earlier play
    Start();
    EXPECT_EQ(GameManager::instance.get(), &gm());
    ASSERT_FALSE(ads_->calls.empty());
    EXPECT_EQ(ads_->calls.back(), "admob.banner.hide");  // hidden when the controller is created
    // Both are upset after the load and before the first frame, so the values checked below can
    // only come from what that frame does.
    eng().set_time_scale(0.5);
    eng().set_audio_paused(true);
    frame();
    EXPECT_FALSE(GameManager::isTimerActive);
    EXPECT_EQ(eng().time().scale, 1);
    EXPECT_FALSE(eng().audio_paused());
    EXPECT_FALSE(active("Canvas/pnPleaseWait"));
    EXPECT_FALSE(active("Canvas/losstext"));
    EXPECT_EQ(gm().levelManager.get(), &roster());  // found by type when not wired
    // The level start asks for an advert once, from placement 1; placement 0 is left to the
    // endings and the pause.
    EXPECT_EQ(count_logged(kPlacement1), 1);
    EXPECT_EQ(count_logged(kPlacement0), 0);
}

// Input is the stored level, the stored unlock and the roster size; the rest is what completing
// the level must give. The unlock rises by one when the level played equals it and is not the
// last: 3 of 8 with unlock 3 gives 4. The next button depends on the level alone, so level 2 with
// unlock 4 shows it and changes nothing stored.
struct UnlockCase {
    int level, unlock, levels;
    int unlock_after;
    bool next_shown;
};

class UnlockRuleTest : public PlayTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockRuleTest, RaisesOnlyTheHighestUnlockedLevelBelowTheLast) {
    const UnlockCase c = GetParam();
    PlayOptions o;
    o.levels = c.levels;
    o.saved_level = c.level;
    o.saved_unlock = c.unlock;
    Start(o);
    frame();
    gm().LevelComplete();
    // No frame runs between the completion and these checks, so the unlock must be stored and the
    // panels switched within the call itself.
    EXPECT_EQ(SavedUnlock(), c.unlock_after);
    EXPECT_EQ(active("Canvas/pnLevelComplete/btnNext"), c.next_shown);
    EXPECT_TRUE(active("Canvas/pnLevelComplete"));
    EXPECT_FALSE(active("Canvas/pnGamePlay"));
    // One text begins with the other, so a count of one for each holds only because whole lines
    // are compared.
    EXPECT_EQ(count_logged("Level Complete Fun"), 1);
    EXPECT_EQ(count_logged("Level Complete"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, UnlockRuleTest,
                         ::testing::Values(UnlockCase{3, 3, 8, 4, true},   // the frontier moves on
                                           UnlockCase{2, 4, 8, 4, true},   // replaying an old level
                                           UnlockCase{8, 8, 8, 8, false},  // the last level
                                           UnlockCase{7, 7, 8, 8, true},   // unlocks the last one
                                           UnlockCase{1, 1, 1, 1, false}));

TEST_F(LevelControllerTest, CompletionShowsThePanelAtOnceAndHaltsTimeAfterAQuarterSecond) {
    Start();
    frame();
    clear_log();
    gm().LevelComplete();
    const double done = Now();
    EXPECT_TRUE(active("Canvas/pnLevelComplete"));
    RunGame(0.2);
    EXPECT_EQ(count_logged(kPlacement0), 0);
    EXPECT_EQ(eng().time().scale, 1);
    // This goes past the 0.25 s mark, where game time stops; RunGame then returns through its
    // frame guard, as the full 0.1 s is never reached.
    RunGame(0.1);
    EXPECT_EQ(count_logged(kPlacement0), 1);
    // A wait can end only on a frame, so the advert may come up to one frame of 1/60 s late.
    EXPECT_NEAR(LoggedAt(kPlacement0) - done, 0.25, 1.0 / 60 + 1e-9);
    EXPECT_EQ(eng().time().scale, 0);
    run(3.0);  // nothing more happens while time stands still
    EXPECT_EQ(count_logged(kPlacement0), 1);
}

TEST_F(LevelControllerTest, GameOverShowsThePanelAndTheAdvertTwoSecondsLaterWithTimeRunning) {
    Start();
    frame();
    clear_log();
    gm().GameOver();
    const double failed = Now();
    EXPECT_TRUE(active("Canvas/pnGameOver"));
    EXPECT_FALSE(active("Canvas/pnGamePlay"));
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
    // The two runs bracket the delay: nothing at 1.9 s, one request by 2.1 s.
    RunGame(1.9);
    EXPECT_EQ(count_logged(kPlacement0), 0);
    RunGame(0.2);
    EXPECT_EQ(count_logged(kPlacement0), 1);
    EXPECT_NEAR(LoggedAt(kPlacement0) - failed, 2.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(eng().time().scale, 1);
    const double before = Now();
    frames(30);
    EXPECT_GT(Now(), before);  // the level keeps running behind the panel
}

class FirstEndingTest : public PlayTest, public ::testing::WithParamInterface<bool> {};

// The first kind of ending is called again after the other, so the test covers both a repeated
// call and a competing one.
TEST_P(FirstEndingTest, OnlyTheFirstEndingHasAnEffect) {
    const bool complete_first = GetParam();
    PlayOptions o;
    o.saved_level = o.saved_unlock = 3;
    Start(o);
    frame();
    if (complete_first) {
        gm().LevelComplete();
        gm().GameOver();
        gm().LevelComplete();
    } else {
        gm().GameOver();
        gm().LevelComplete();
        gm().GameOver();
    }
    // Both flags end up set whichever came first; the panels, the unlock and the plain "Level
    // Complete" line show which ending counted.
    EXPECT_TRUE(gm().isCompleted);
    EXPECT_TRUE(gm().isOver);
    // Long enough for either delay, 0.25 s after a completion or 2 s after a failure, so an advert
    // scheduled by the second ending would show up in the count.
    RunGame(2.5);
    EXPECT_EQ(active("Canvas/pnLevelComplete"), complete_first);
    EXPECT_EQ(active("Canvas/pnGameOver"), !complete_first);
    // The "Fun" lines appear once for each kind of ending, even for the one that came too late to
    // have an effect.
    EXPECT_EQ(count_logged("Level Complete Fun"), 1);
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
    EXPECT_EQ(count_logged("Level Complete"), complete_first ? 1 : 0);
    EXPECT_EQ(SavedUnlock(), complete_first ? 4 : 3);  // a lost level unlocks nothing
    EXPECT_EQ(count_logged(kPlacement0), 1);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, FirstEndingTest, ::testing::Bool());

TEST_F(LevelControllerTest, ACountdownStartedAtZeroFailsAtOnce) {
    Start();
    frame();
    gm().time = 0;
    // The countdown is not active here, as the briefing is still open, yet a time of zero fails
    // within the call, without waiting for a frame.
    gm().Timer();
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "0");
    EXPECT_TRUE(gm().isOver);
    EXPECT_TRUE(active("Canvas/pnGameOver"));
}

TEST_F(LevelControllerTest, CountdownHoldsUntilTheBriefingIsClosedThenHaltsOnPauseAndResumes) {
    Start();
    frame();
    EXPECT_TRUE(active("Canvas/pnMission"));
    gm().time = 200;
    gm().Timer();
    // Steps come at whole seconds after Timer(), so stopping at 5.5 s keeps each later check half
    // a second away from a step. Closing the briefing then lets the steps at 6, 7 and 8 s count,
    // giving 197 at 8.5 s.
    RunGame(5.5);  // steps keep running, but take nothing off
    EXPECT_EQ(gm().time, 200);
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "200");

    click("Canvas/pnMission/btnClose");
    EXPECT_FALSE(active("Canvas/pnMission"));
    EXPECT_TRUE(GameManager::isTimerActive);
    RunGame(3.0);
    EXPECT_EQ(gm().time, 197);
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "197");

    click("Canvas/pnGamePlay/btnPause");
    EXPECT_EQ(eng().time().scale, 0);
    EXPECT_TRUE(active("Canvas/pnPause"));
    EXPECT_FALSE(active("Canvas/pnGamePlay"));
    EXPECT_EQ(count_logged(kPlacement0), 1);  // the pause asks for an advert
    // run() keeps stepping frames while game time stands still, which shows that the countdown
    // waits on game time and not on frames.
    run(10.0);
    EXPECT_EQ(gm().time, 197);

    click("Canvas/pnPause/btnResume");
    EXPECT_EQ(eng().time().scale, 1);
    EXPECT_TRUE(active("Canvas/pnGamePlay"));
    EXPECT_FALSE(active("Canvas/pnPause"));
    // The countdown picks up where it stopped: the steps at 9 and 10 s of game time take 197 to
    // 195.
    RunGame(2.0);
    EXPECT_EQ(gm().time, 195);
}

TEST_F(LevelControllerTest, TheBriefingOpenedDuringPlayFreezesTheCountdown) {
    Start();
    frame();
    gm().time = 50;
    gm().Timer();
    click("Canvas/pnMission/btnClose");
    // The step made inside Timer() took nothing off because the briefing was still open; those at
    // 1 and 2 s take 50 to 48.
    RunGame(2.5);
    EXPECT_EQ(gm().time, 48);
    click("Canvas/btnBriefing");
    EXPECT_TRUE(active("Canvas/pnMission"));
    EXPECT_EQ(eng().time().scale, 0);
    run(5.0);
    EXPECT_EQ(gm().time, 48);
    click("Canvas/pnMission/btnClose");
    // Closing the briefing has to set time running again, or the step at 3 s that gives 47 would
    // never come.
    RunGame(1.0);
    EXPECT_EQ(gm().time, 47);
}

TEST_F(LevelControllerTest, TheCountdownRunsOutIntoGameOverOneStepAfterShowingZero) {
    Start();
    frame();
    GameManager::isTimerActive = true;
    gm().time = 3;
    const double started = Now();
    gm().Timer();  // 2 at once, then 1, 0, and the step after "0" fails
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "2");
    // From 3 the label reads 2 at once, 1 after a second and 0 after two, so at 2.5 s the level is
    // still on; the failing step follows at 3 s.
    RunGame(2.5);
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "0");
    EXPECT_FALSE(gm().isOver);
    RunGame(1.0);
    EXPECT_TRUE(gm().isOver);
    EXPECT_NEAR(LoggedAt("Game Over Fun") - started, 3.0, 1.0 / 60 + 1e-9);
    // No further step is scheduled.
    clear_log();
    // A step still pending would take this below 10 during the next three seconds.
    gm().time = 10;
    RunGame(3.0);
    EXPECT_EQ(gm().time, 10);
}

TEST_F(LevelControllerTest, AStepAfterAnEndingShowsZeroAndStopsTheCountdown) {
    Start();
    frame();
    GameManager::isTimerActive = true;
    gm().time = 100;
    gm().Timer();
    // The label went to 99 at once and 98 at 1 s. Completing at 1.85 s halts time near 2.1 s,
    // which leaves room for the step at 2 s and for the check at 2.05 s.
    RunGame(1.85);
    gm().LevelComplete();  // the next step (at 2 s) falls within the quarter second before time halts
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "98");
    RunGame(0.2);
    EXPECT_EQ(Label("Canvas/pnGamePlay/timer"), "0");
    // The late step still sets isOver and logs its line, but the completion came first, so the
    // game over panel stays hidden.
    EXPECT_TRUE(gm().isOver);
    EXPECT_FALSE(active("Canvas/pnGameOver"));
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
}

TEST_F(LevelControllerTest, NextStoresTheFollowingLevelAndLoadsTheLoadingScene) {
    PlayOptions o;
    o.saved_level = o.saved_unlock = 3;
    Start(o);
    frame();
    gm().LevelComplete();
    RunGame(0.3);
    // The click is made with time halted, so the scene change must not depend on game time
    // passing.
    ASSERT_EQ(eng().time().scale, 0);
    click("Canvas/pnLevelComplete/btnNext");
    EXPECT_EQ(SavedLevel(), 4);
    EXPECT_TRUE(active("Canvas/pnPleaseWait"));
    frame();
    EXPECT_EQ(SceneName(), "LoadingScene");
    EXPECT_EQ(eng().time().scale, 0);  // the loading scene sets it back
}

TEST_F(LevelControllerTest, NextOnTheLastLevelReloadsTheSameLevel) {
    PlayOptions o;
    o.saved_level = o.saved_unlock = 8;
    Start(o);
    frame();
    gm().btn_Next();  // the button would be hidden after a completion; called directly here
    EXPECT_EQ(SavedLevel(), 8);
    frame();
    EXPECT_EQ(SceneName(), "LoadingScene");
}

TEST_F(LevelControllerTest, ReplayLoadsTheLoadingSceneWithTheSameLevel) {
    PlayOptions o;
    // Level and unlock differ, so a replay that stored the unlocked level by mistake would be
    // noticed.
    o.saved_level = 5;
    o.saved_unlock = 6;
    Start(o);
    frame();
    gm().GameOver();
    // Clicked right after the failure, so replaying does not have to wait for the advert two
    // seconds later.
    click("Canvas/pnGameOver/btnReplay");
    frame();
    EXPECT_EQ(SceneName(), "LoadingScene");
    EXPECT_EQ(SavedLevel(), 5);
}

TEST_F(LevelControllerTest, MainMenuRestoresTimeAndLoadsHalfASecondLater) {
    Start();
    frame();
    gm().LevelComplete();
    RunGame(0.3);
    ASSERT_EQ(eng().time().scale, 0);
    click("Canvas/pnLevelComplete/btnMenu");
    // Time has to run again for the half-second wait to end, since the completion had halted it.
    EXPECT_EQ(eng().time().scale, 1);
    EXPECT_TRUE(active("Canvas/pnPleaseWait"));
    RunGame(0.45);
    EXPECT_EQ(SceneName(), "GamePlay");
    RunGame(0.1);
    // A requested scene becomes the active one on a following frame, hence the extra step before
    // the name is read.
    frame();
    EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_F(LevelControllerTest, WithoutARosterNothingUnlocksAndNextStaysHidden) {
    PlayOptions o;
    o.levels = 0;
    // Level 2 is also the highest unlocked, which would unlock level 3 if a roster gave the number
    // of levels.
    o.saved_level = o.saved_unlock = 2;
    Start(o);
    frame();
    EXPECT_FALSE(gm().levelManager);
    gm().LevelComplete();
    EXPECT_EQ(SavedUnlock(), 2);
    EXPECT_FALSE(active("Canvas/pnLevelComplete/btnNext"));
    EXPECT_TRUE(active("Canvas/pnLevelComplete"));
    gm().btn_Next();
    EXPECT_EQ(SavedLevel(), 2);  // no number of levels to go past: the same level again
    frame();
    EXPECT_EQ(SceneName(), "LoadingScene");
}

TEST_F(LevelControllerTest, WithoutAnAdFacadeTheEndingsStillPlayOut) {
    PlayOptions o;
    o.with_ads = false;
    Start(o);
    frame();
    gm().LevelComplete();
    RunGame(0.3);
    // The halt after a quarter second must come even when there is nothing to ask for an advert.
    EXPECT_EQ(eng().time().scale, 0);
    EXPECT_TRUE(active("Canvas/pnLevelComplete"));
}

// The last field is the number of log lines expected per frame: over the three frames run below,
// the rows give 3, 6, 0 and 0 lines.
struct FlagCase {
    bool all_set;
    bool finished;
    int car_count;
    int lines_per_frame;
};

class GoalFlagTest : public PlayTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(GoalFlagTest, LogsOnlyWhileAllSixFlagsAreSet) {
    const FlagCase c = GetParam();
    Start();
    frame();
    clear_log();
    GameManager& g = gm();
    // Set after the first frame, so the level start cannot overwrite them. Five flags are true in
    // every row and tBack alone varies, so the last row shows that a single missing flag silences
    // the log.
    g.t0 = g.t1 = g.t2 = g.t3 = g.tFront = true;
    g.tBack = c.all_set;
    g.FinisheD = c.finished;
    g.CarCount = c.car_count;
    frames(3);
    EXPECT_EQ(count_logged("GameOver hogae hy"), 3 * c.lines_per_frame);
    EXPECT_FALSE(g.isOver);  // a log line and nothing else
}

INSTANTIATE_TEST_SUITE_P(Table, GoalFlagTest,
                         ::testing::Values(FlagCase{true, false, 0, 1}, FlagCase{true, false, 2, 2},
                                           FlagCase{true, true, 2, 0}, FlagCase{false, false, 2, 0}));

TEST_F(LevelControllerTest, UnstartedRoutinesCountDownAndReportAParkedCar) {
    Start();
    frame();
    // Set before the routines are started by hand, so the parked car check sees it from its first
    // step.
    gm().isFinish = true;
    gm().start_routine(gm().Countdown());
    gm().start_routine(gm().CheckTimeToFinisheD());
    // By 1.1 s the count stands at 2 and the parked car is not yet reported; that line must come
    // within the following three seconds.
    RunGame(1.1);
    EXPECT_EQ(gm().count, 2);
    EXPECT_FALSE(logged("gameover car parked"));
    RunGame(3.0);
    EXPECT_TRUE(logged("gameover car parked"));
}

}  // namespace
}  // namespace progress_test
