// Best times: which play is kept as a level's best, what a progress reset leaves, what the
// level-complete panel says, and the report the headless runner prints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/text.h"
#include "gameplay_scene.h"
#include "progress/BestTimes.h"
#include "progress/GameManager.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"
#include "vehicles/AeroplaneController.h"

namespace progress_test {
namespace {

using engine::BestTime;

// Checks how a level's best play is chosen, refused, cleared, reported and shown. The store tests
// offer plays straight to BestTimes and read back what it holds, while the panel tests play the
// gameplay scene through to its completion and then look at both the label and the store. All of
// them share one process-wide set of prefs, so both fixtures drop it with set_prefs(nullptr) when
// a test ends, and this one also before a test starts.
class BestTimesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_prefs(nullptr);
        engine::debug_log().clear();
    }
    void TearDown() override { engine::set_prefs(nullptr); }
};

// --- which play is kept -------------------------------------------------------------------

struct Play {
    double seconds;
    int points;
};

// plays and new_best run in parallel, one flag for each play, and kept is what the store must hold
// after the last one.
struct KeepCase {
    const char* what;
    std::vector<Play> plays;          // of level 3, in order
    std::vector<bool> new_best;       // per play
    BestTime kept;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.what; }

class KeepTest : public BestTimesTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepTest, ABestIsReplacedOnlyWhenBeaten) {
    const KeepCase& c = GetParam();
    ASSERT_EQ(c.plays.size(), c.new_best.size());
    for (size_t i = 0; i < c.plays.size(); ++i) {
        SCOPED_TRACE("play " + std::to_string(i + 1));
        // Every play goes to the same level and store, so each one competes with the best left by
        // the plays before it.
        const BestTimes::Offered got = BestTimes::offer(3, c.plays[i].seconds, c.plays[i].points);
        EXPECT_EQ(got.newBest, c.new_best[i]);
        EXPECT_EQ(got.kept, c.new_best[i]) << "only a new best is written";
        ASSERT_TRUE(got.best.has_value());
        // The best handed back must match the store after a losing play as well as a winning one.
        EXPECT_EQ(*got.best, *BestTimes::of(3));
    }
    EXPECT_EQ(BestTimes::of(3), c.kept);
    EXPECT_FALSE(BestTimes::of(2).has_value()) << "other levels have none";
    EXPECT_FALSE(BestTimes::of(4).has_value());
}

// The shorter time wins whatever the points, so 70.0 with 10 points holds against 83.5 with 90.
// Points decide only between equal times. Times are cut before they are compared: 69.9996 becomes
// 69.999 and beats 70.0, where rounding would give 70.0 and a tie on 20 points, which does not
// replace the best.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepTest,
    ::testing::Values(
        KeepCase{"first_time", {{83.5, 40}}, {true}, {83.5, 40}},
        KeepCase{"beaten", {{83.5, 40}, {70.25, 10}}, {true, true}, {70.25, 10}},
        KeepCase{"not_beaten", {{70.0, 10}, {83.5, 90}}, {true, false}, {70.0, 10}},
        KeepCase{"equal_time_more_points", {{70.0, 10}, {70.0, 20}}, {true, true}, {70.0, 20}},
        KeepCase{"equal_time_fewer_points", {{70.0, 20}, {70.0, 10}}, {true, false}, {70.0, 20}},
        KeepCase{"equal_in_every_way", {{70.0, 20}, {70.0, 20}}, {true, false}, {70.0, 20}},
        // Kept to the millisecond, cut down: within one millisecond is the same time.
        KeepCase{"equal_to_the_millisecond", {{70.0004, 20}, {70.0009, 20}}, {true, false}, {70.0, 20}},
        KeepCase{"cut_not_rounded", {{70.0, 20}, {69.9996, 20}}, {true, true}, {69.999, 20}},
        KeepCase{"a_millisecond_less", {{70.0, 20}, {69.999, 0}}, {true, true}, {69.999, 0}},
        KeepCase{"a_zero_time_counts", {{5, 0}, {0, 0}}, {true, true}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(BestTimesTest, ATimeNoPlayCanTakeIsRefusedAndTheOldBestStays) {
    ASSERT_TRUE(BestTimes::offer(2, 40.0, 5).kept);
    // NaN is false in every ordered comparison, so a bare test for less than zero would let it
    // through. 1e12 is finite and still refused, which shows that there is an upper limit too.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12}) {
        SCOPED_TRACE(bad);
        // Cleared on every pass, so the refusal found below belongs to this value and not to the
        // one before.
        engine::debug_log().clear();
        const BestTimes::Offered got = BestTimes::offer(2, bad, 99);
        EXPECT_FALSE(got.newBest);
        EXPECT_FALSE(got.kept);
        EXPECT_EQ(got.best, (BestTime{40.0, 5}));
        EXPECT_TRUE(engine::debug_log().contains("best times: best time refused for level 2"));
    }
    EXPECT_FALSE(BestTimes::offer(0, 10.0, 0).kept) << "there is no level 0";
    EXPECT_FALSE(BestTimes::of(0).has_value());
}

// --- a reset of progress ------------------------------------------------------------------

TEST_F(BestTimesTest, AProgressResetLeavesTheBestsAndOnlyClearAllForgetsThem) {
    auto p = Preferences::Instance();
    p->LevelUnlock(5);
    BestTimes::offer(1, 12.5, 3);
    BestTimes::offer(4, 99.0, 0);

    Preferences::Instance()->Reset();
    EXPECT_EQ(Preferences::Instance()->LevelUnlock(), 1);
    // The ordinary entries are empty while both bests can still be read, so the two are held apart
    // and a reset touches only the first kind.
    EXPECT_TRUE(engine::prefs().all().empty());
    EXPECT_EQ(BestTimes::of(1), (BestTime{12.5, 3}));
    EXPECT_EQ(BestTimes::of(4), (BestTime{99.0, 0}));

    BestTimes::clear_all();
    EXPECT_TRUE(engine::prefs().bests().empty());
    EXPECT_EQ(Preferences::Instance()->LevelUnlock(), 1);
}

// --- the runner's report ------------------------------------------------------------------

TEST_F(BestTimesTest, TheReportListsEveryBestInLevelOrder) {
    EXPECT_EQ(bests_report().dump(), "{}");
    // Offered as 10, 2, 1 and expected as 1, 2, 10: the order is by number, since sorting the keys
    // as text would put "10" before "2". The time 83.4179 comes out as 83.417 because it was cut
    // when it was kept.
    BestTimes::offer(10, 61.0, 7);
    BestTimes::offer(2, 83.4179, 40);
    BestTimes::offer(1, 5.0, -20);  // points can be spent in a level
    EXPECT_EQ(bests_report().dump(),
              R"({"1":{"time":5.0,"points":-20},"2":{"time":83.417,"points":40},"10":{"time":61.0,"points":7}})");
}

// --- the level-complete panel --------------------------------------------------------------

class BestTimePanelTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        AeroplaneController::points = 0;
    }
    void TearDown() override {
        AeroplaneController::points = 0;
        engine::set_prefs(nullptr);
        PlayTest::TearDown();
    }
    // Plays the saved level: the briefing closed, `seconds` of game time, then the goal.
    void PlayLevel(double seconds, int points) {
        // Only the first play goes through Start. A replay writes the wanted level and unlock into
        // the saved progress before loading the scene, because the completion before it has moved
        // the unlock on.
        if (!started_) {
            Start(options_);
            started_ = true;
        } else {
            auto p = Preferences::Instance();
            p->_level = options_.saved_level;
            p->_levelUnlock = options_.saved_unlock;
            p->Save();
            load("GamePlay");  // a replay
        }
        engine::GameObject& best = scene().create_object("BestLabel");
        gm().bestTimeText = &best.add_component<engine::Text>();
        // Hidden to begin with, so a visible label afterwards proves that the completion turned it
        // on.
        best.set_active(false);  // as the scene has it
        frame();
        // The play clock starts at this close, so the seconds run next are the time that is
        // offered as a best.
        click("Canvas/pnMission/btnClose");
        RunGame(seconds);
        // Added, not assigned, because the counter runs on from play to play. After plays worth 10
        // and 50 it stands at 60, and a third play that adds 0 must be kept with 0 points.
        AeroplaneController::points += points;
        gm().LevelComplete();
        frame();
    }
    bool BestShown() { return find("BestLabel")->active_self(); }
    std::string BestText() { return label("BestLabel"); }
    PlayOptions options_{.saved_level = 3, .saved_unlock = 3};
    bool started_ = false;
};

TEST_F(BestTimePanelTest, SaysNewBestTheFirstTimeAndWhenBeatenAndShowsTheOldBestOtherwise) {
    PlayLevel(20.5, 10);
    ASSERT_TRUE(BestShown());
    EXPECT_EQ(BestText(), "New best 0:20");
    ASSERT_TRUE(BestTimes::of(3).has_value());
    // Time moves in whole frames, so the result may be one frame of 1/60 s off. A play of 20.5 s
    // sits far enough from a full second for the label to read 0:20 either way.
    EXPECT_NEAR(BestTimes::of(3)->seconds, 20.5, 1.0 / 60 + 1e-9);
    EXPECT_EQ(BestTimes::of(3)->points, 10);

    EXPECT_EQ(SavedUnlock(), 4);  // the completion unlocked the next level
    // PlayLevel writes this value back before the replay, so leaving it at 3 would undo the unlock
    // just earned.
    options_.saved_unlock = 4;
    PlayLevel(31.0, 50);
    EXPECT_TRUE(BestShown());
    // The label gives the standing best, not the 0:31 of this play, and the 50 points do not
    // replace the 10.
    EXPECT_EQ(BestText(), "Best 0:20");
    EXPECT_EQ(BestTimes::of(3)->points, 10);

    PlayLevel(12.5, 0);
    EXPECT_EQ(BestText(), "New best 0:12");
    EXPECT_EQ(BestTimes::of(3)->points, 0);
    EXPECT_FALSE(BestTimes::of(4).has_value());
}

// Level and unlock differ here, so a best filed under the highest unlocked level, 8, would be
// caught.
TEST_F(BestTimePanelTest, TheBestIsKeptForTheLevelOnScreen) {
    options_ = {.saved_level = 5, .saved_unlock = 8};
    PlayLevel(7.0, 0);
    EXPECT_EQ(roster().curLevel, 5);
    ASSERT_EQ(engine::prefs().bests().size(), 1u);
    EXPECT_EQ(engine::prefs().bests().begin()->first, 5);
}

// The same LevelComplete call that leads to a best in PlayLevel must store nothing once GameOver
// has come first.
TEST_F(BestTimePanelTest, AFailedPlayKeepsNoBest) {
    Start(options_);
    frame();
    click("Canvas/pnMission/btnClose");
    RunGame(3.0);
    gm().GameOver();
    gm().LevelComplete();  // after the fail: only the flag
    RunGame(3.0);
    EXPECT_TRUE(engine::prefs().bests().empty());
}

}  // namespace
}  // namespace progress_test
