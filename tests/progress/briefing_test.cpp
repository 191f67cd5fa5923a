// The mission briefing, the end trigger, the mission-goal counter and the stand-alone
// countdown label.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "gameplay_scene.h"
#include "progress/GameManager.h"
#include "progress/GameOver.h"
#include "progress/MissionAI.h"
#include "progress/MissionUI.h"
#include "progress/Timer.h"

namespace progress_test {
namespace {

// Checks four small mission components by stepping game time and reading panels, labels, log lines
// and the controller's flags. The briefing is already part of the gameplay scene, while the end
// trigger and the goal counter are added to it after Start, and a frame is run before anything is
// expected of them. Those two act on the level through its controller, so each also has a case in
// a scene that has none. The countdown label needs no controller and runs in a scene of its own,
// built from JSON.
class BriefingTest : public PlayTest {};

TEST_F(BriefingTest, ShowsTheCurrentLevelsMissionText) {
    PlayOptions o;
    o.saved_level = o.saved_unlock = 3;
    Start(o);
    frame();
    EXPECT_TRUE(active("Canvas/pnMission"));
    EXPECT_EQ(Label("Canvas/pnMission/txt"), "Mission of level 3");
    EXPECT_EQ(eng().time().scale, 1);  // the level runs behind the panel
}

TEST_F(BriefingTest, ALevelWithoutAMissionTextShowsAnEmptyText) {
    PlayOptions o;
    o.saved_level = o.saved_unlock = 6;
    o.mission_texts = 5;
    Start(o);
    // Filled in before the first frame, so an empty text afterwards proves that the briefing wrote
    // it and did not merely leave it alone.
    obj("Canvas/pnMission/txt").get_component<engine::Text>()->text = "placeholder";
    frame();
    EXPECT_TRUE(active("Canvas/pnMission"));
    EXPECT_EQ(Label("Canvas/pnMission/txt"), "");
}

class EndTriggerTest : public PlayTest {
protected:
    void AddEndTrigger() { scene().create_object("Mine").add_component<GameOver>(); }
};

TEST_F(EndTriggerTest, FailsTheLevelOneSecondIntoPlay) {
    Start();
    AddEndTrigger();
    frame();
    const double started = Now();
    // The two runs straddle the one-second mark: nothing has failed at 0.9 s, and the level is
    // over by 1.1 s. The log time below then pins the moment to within a frame.
    RunGame(0.9);
    EXPECT_FALSE(gm().isOver);
    RunGame(0.2);
    EXPECT_TRUE(gm().isOver);
    EXPECT_TRUE(active("Canvas/pnGameOver"));
    EXPECT_NEAR(LoggedAt("Game Over Fun") - started, 1.0, 1.0 / 60 + 1e-9);
}

TEST_F(EndTriggerTest, AfterACompletionOnlyTheFlagChanges) {
    Start();
    AddEndTrigger();
    frame();
    gm().LevelComplete();
    RunGame(0.5);  // time halts at 0.25 s, so the end trigger waits with everything else
    EXPECT_FALSE(gm().isOver);
    // The completion stopped the clock with about 0.75 s of the trigger's second still to go, so
    // time has to be restarted by hand, and 1.0 s is enough to reach it.
    eng().set_time_scale(1);
    RunGame(1.0);
    EXPECT_TRUE(gm().isOver);
    EXPECT_FALSE(active("Canvas/pnGameOver"));
    EXPECT_TRUE(active("Canvas/pnLevelComplete"));
}

TEST_F(EndTriggerTest, WithNoControllerNothingHappens) {
    add_scene_json("Empty", R"({"objects": [{"name": "Mine", "components": [{"type": "GameOver"}]}]})");
    load("Empty");
    run(2.0);
    EXPECT_FALSE(logged("Game Over Fun"));
}

class MissionCounterTest : public PlayTest {
protected:
    MissionAI& AddCounter(Mission kind) {
        auto& m = scene().create_object("Counter").add_component<MissionAI>();
        // Set before the first frame, so the component starts with its kind already chosen.
        m.mission = kind;
        return m;
    }
};

TEST_F(MissionCounterTest, Mission1CompletesTheLevelOnce) {
    Start();
    MissionAI& m = AddCounter(Mission::Mission1);
    frame();
    EXPECT_EQ(MissionAI::instance.get(), &m);
    m.MissionDone();
    m.MissionDone();
    EXPECT_TRUE(gm().isCompleted);
    EXPECT_EQ(count_logged("Level Complete"), 1);
}

TEST_F(MissionCounterTest, Mission2CountsItsSteps) {
    Start();
    MissionAI& m = AddCounter(Mission::Mission2);
    // A value other than zero, so that the reset at the start can be seen.
    m.count = 7;
    frame();
    EXPECT_EQ(m.count, 0);  // reset at start
    for (int i = 0; i < 3; ++i) m.MissionDone();
    EXPECT_EQ(m.count, 3);
    EXPECT_FALSE(gm().isCompleted);
}

TEST_F(MissionCounterTest, OtherKindsDoNothing) {
    Start();
    MissionAI& m = AddCounter(Mission::Mission5);
    // Unlike the Mission2 count, this 4 survives both the start and the call to MissionDone.
    m.count = 4;
    frame();
    m.MissionDone();
    EXPECT_EQ(m.count, 4);
    EXPECT_FALSE(gm().isCompleted);
}

TEST_F(MissionCounterTest, Mission1WithoutAControllerDoesNothing) {
    add_scene_json("Tutorial", R"({"objects": [{"name": "Counter", "components": [
        {"type": "MissionAI", "fields": {"mission": "Mission1"}}]}]})");
    load("Tutorial");
    frame();
    MissionAI::instance->MissionDone();
    EXPECT_FALSE(logged("Level Complete Fun"));
}

class CountdownLabelTest : public skyrun_test::EngineTest {
protected:
    Timer& Add(int from) {
        add_scene_json("T", R"({"objects": [{"name": "Label", "components": [{"type": "Text"}]},
            {"name": "Count", "components": [{"type": "Timer", "fields": {"timeToStore": )" +
                                std::to_string(from) + R"(, "timeText": "Label"}}]}]})");
        load("T");
        return *obj("Count").get_component<Timer>();
    }
    std::string Shown() { return obj("Label").get_component<engine::Text>()->text; }
    void RunGame(double s) {
        // The small slack keeps rounding in the summed frame times from costing an extra frame.
        const double until = eng().time().now + s;
        while (eng().time().now < until - 1e-9) frame();
    }
};

// Each step shows the value and then takes one off. From 10, the step at 1 s shows 10 and leaves
// 9, and the eleventh shows 0 and leaves -1, where the count stops. The checks at 1.5, 2.5 and
// 11.5 s fall midway between steps, so a frame more or less does not matter.
TEST_F(CountdownLabelTest, CountsDownOnceASecondAndStopsBelowZero) {
    Timer& t = Add(10);
    EXPECT_EQ(Timer::instance.get(), &t);
    frame();
    EXPECT_EQ(Shown(), "10");
    EXPECT_EQ(t.timer, 10);
    EXPECT_TRUE(t.StopCounter);
    RunGame(1.5);
    EXPECT_EQ(Shown(), "10");  // the first step shows the starting value again
    RunGame(1.0);
    EXPECT_EQ(Shown(), "9");
    RunGame(9.0);
    EXPECT_EQ(Shown(), "0");
    EXPECT_EQ(t.timer, -1);
    RunGame(5.0);
    EXPECT_EQ(Shown(), "0");
    EXPECT_EQ(t.timer, -1);
}

TEST_F(CountdownLabelTest, AnotherCountRunsBesideTheFirst) {
    Timer& t = Add(20);
    frame();
    RunGame(0.5);
    // Starts a second routine that takes from the same timer field, half a second out of step with
    // the first. Three steps of each give 20 - 6 = 14.
    t.timerFunction();
    RunGame(3.0);  // three steps of each routine
    EXPECT_EQ(t.timer, 14);
}

}  // namespace
}  // namespace progress_test
