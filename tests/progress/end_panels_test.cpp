// What the end panels say about a play: the cause of a loss (the first one named wins) and
// a completion's figures (time from the briefing's first close, points earned in this level,
// rings passed).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "gameplay_scene.h"
#include "progress/GameManager.h"
#include "vehicles/AeroplaneController.h"

namespace progress_test {
namespace {

class EndPanelsTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        AeroplaneController::points = 0;
    }
    void TearDown() override {
        AeroplaneController::points = 0;  // run-wide: leave none for the next test
        PlayTest::TearDown();
    }

    // The small scene's panels carry no figures: labels of their own, wired as the
    // gameplay scene wires its panels.
    void StartWithLabels(const PlayOptions& o = {}) {
        Start(o);
        engine::GameObject& labels = scene().create_object("Labels");
        auto add = [&](const char* name) {
            return &scene().create_object(name, &labels).add_component<engine::Text>();
        };
        gm().causeText = add("Cause");
        gm().timeTakenText = add("Time");
        gm().pointsText = add("Points");
        gm().ringsText = add("Rings");
        frame();
    }
    std::string Shown(const char* name) { return label(std::string("Labels/") + name); }
};

// --- the cause of a loss ------------------------------------------------------------------

struct Step {
    enum Kind { Name, Fail, CountdownRunsOut } kind;
    const char* cause = "";
};

struct CauseCase {
    const char* what;
    std::vector<Step> steps;
    const char* shown;
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.what; }

class FirstCauseTest : public EndPanelsTest, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(FirstCauseTest, TheGameOverPanelShowsTheFirstCauseNamedInThePlay) {
    const CauseCase& c = GetParam();
    StartWithLabels();
    for (const Step& s : c.steps) {
        switch (s.kind) {
            case Step::Name: GameManager::FailBecause(s.cause); break;
            case Step::Fail: gm().GameOver(); break;
            case Step::CountdownRunsOut:
                GameManager::isTimerActive = true;
                gm().time = 1;
                gm().Timer();  // 0 now, and the step after it fails
                RunGame(1.1);
                break;
        }
    }
    ASSERT_TRUE(active("Canvas/pnGameOver"));
    EXPECT_EQ(Shown("Cause"), c.shown);
    EXPECT_EQ(gm().FailCause(), c.shown);
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstCauseTest,
    ::testing::Values(
        CauseCase{"named_then_failed", {{Step::Name, LossCause::Crashed}, {Step::Fail}}, LossCause::Crashed},
        CauseCase{"the_first_of_two",
                  {{Step::Name, LossCause::FellInTheWater}, {Step::Name, LossCause::Crashed}, {Step::Fail}},
                  LossCause::FellInTheWater},
        CauseCase{"none_named", {{Step::Fail}}, LossCause::MissionFailed},
        // The panel already said why; a later cause changes nothing.
        CauseCase{"named_after_the_fail", {{Step::Fail}, {Step::Name, LossCause::Crashed}}, LossCause::MissionFailed},
        CauseCase{"the_countdown", {{Step::CountdownRunsOut}}, LossCause::TimeRanOut},
        // The tank ran dry first; the countdown ending later is not why.
        CauseCase{"fuel_before_the_countdown", {{Step::Name, LossCause::OutOfFuel}, {Step::CountdownRunsOut}},
                  LossCause::OutOfFuel}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EndPanelsTest, ANewPlayStartsWithNoCause) {
    StartWithLabels();
    GameManager::FailBecause(LossCause::Crashed);  // named, but the player replays first
    load("GamePlay");
    frame();
    GameManager::FailBecause(LossCause::HitABalloon);
    gm().GameOver();
    EXPECT_EQ(gm().FailCause(), LossCause::HitABalloon);
}

TEST_F(EndPanelsTest, ACompletedPlayNamesNoCause) {
    StartWithLabels();
    gm().LevelComplete();
    GameManager::FailBecause(LossCause::Crashed);
    gm().GameOver();
    EXPECT_FALSE(active("Canvas/pnGameOver"));
    EXPECT_EQ(Shown("Cause"), "");
}

// --- the figures of a completion -----------------------------------------------------------

TEST_F(EndPanelsTest, TheTimeRunsFromTheBriefingsFirstCloseInGameTime) {
    StartWithLabels();
    RunGame(5.0);  // the level runs behind the briefing; this is not counted
    click("Canvas/pnMission/btnClose");
    RunGame(40.0);
    click("Canvas/btnBriefing");  // opened again: time halts, and closing it restarts nothing
    run(10.0);
    click("Canvas/pnMission/btnClose");
    RunGame(43.5);
    gm().LevelComplete();
    EXPECT_NEAR(gm().PlaySeconds(), 83.5, 1.0 / 60 + 1e-9);
    EXPECT_EQ(Shown("Time"), "Time 1:23");
    eng().set_time_scale(1);
    RunGame(5.0);
    EXPECT_NEAR(gm().PlaySeconds(), 83.5, 1.0 / 60 + 1e-9);  // stopped at the completion
}

TEST_F(EndPanelsTest, ClockTextShowsWholeMinutesAndSeconds) {
    const struct {
        double seconds;
        const char* text;
    } table[] = {{0, "0:00"}, {9.99, "0:09"}, {60, "1:00"}, {83.5, "1:23"}, {199.2, "3:19"}, {-2, "0:00"}};
    for (const auto& row : table) EXPECT_EQ(GameManager::ClockText(row.seconds), row.text) << row.seconds;
}

TEST_F(EndPanelsTest, PointsAreThoseEarnedSinceTheLevelStarted) {
    AeroplaneController::points = 120;  // from the levels played before in this run
    StartWithLabels();
    AeroplaneController::points += 30;
    gm().LevelComplete();
    EXPECT_EQ(Shown("Points"), "Points 30");
    EXPECT_EQ(gm().PointsThisLevel(), 30);
}

class RingFigureTest : public EndPanelsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RingFigureTest, CountsEachRingOnceAndShowsOnlyWhereTheLevelHasRings) {
    const bool with_rings = GetParam();
    Start();
    std::vector<engine::GameObject*> rings;
    if (with_rings)
        for (const char* name : {"Ring1", "Ring2", "Ring3"}) {
            engine::GameObject& ring = scene().create_object(name, find("Levels/L1"));
            ring.tag = "Ring";
            rings.push_back(&ring);
        }
    gm().ringsText = &scene().create_object("RingsLabel").add_component<engine::Text>();
    frame();
    if (with_rings) {
        rings[2]->set_active(false);  // a passed ring goes out of sight; it still counts in the level
        GameManager::RingPassed(*rings[0]);
        GameManager::RingPassed(*rings[0]);  // the diver can swim through one twice
        GameManager::RingPassed(*rings[2]);
    }
    gm().LevelComplete();
    EXPECT_EQ(active("RingsLabel"), with_rings);
    if (with_rings) {
        EXPECT_EQ(label("RingsLabel"), "Rings 2 of 3");
    }
    EXPECT_EQ(gm().RingsInLevel(), with_rings ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, RingFigureTest, ::testing::Bool());

}  // namespace
}  // namespace progress_test
