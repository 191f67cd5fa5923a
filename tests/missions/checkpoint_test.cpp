// The checkpoints: the route they open, the score gate, their messages.
#include <gtest/gtest.h>

#include "engine/fx/mini_map.h"
#include "mission_fixture.h"
#include "vehicles/AeroplaneController.h"

namespace missions_test {
namespace {

// Every route object exists; each class is wired to the fields it has.
json RouteScene(const std::string& type) {
    // The tag the checkpoint reacts to. The Plane below carries it; the Car is tagged "Player" and
    // serves as the body to be ignored.
    json f = {{"othertag", "Plane"}};
    auto wire = [&](const char* field, const char* path) { f[field] = path; };
    if (type == "Checkpoint1") {
        wire("finishingpoint", "Landing");
        wire("checkpoint1Text", "Msg");
    } else if (type == "Checkpoint61") {
        wire("finishingpoint", "Landing");
        wire("Checkpoint1", "Cp1");
        wire("Getmorepointtext", "More");
        wire("checkpoint1Text", "Msg");
    } else if (type == "Checkpoint71" || type == "Checkpoint81") {
        wire("Checkpoint1", "Cp1");
        wire("Checkpoint2", "Cp2");
        wire("checkpoint1Text", "Msg");
    } else {  // Checkpoint72, Checkpoint82
        wire("finishingpoint", "Landing");
        wire("Checkpoint2", "Cp2");
        wire("Getmorepointtext", "More");
        wire("checkpoint2Text", "Msg");
    }
    // All the objects are made for every type, even those its class has no field for, so the tests
    // can ask about any of them. Msg starts hidden, but More does not: the types wired to it must
    // hide it themselves.
    return json::array({Vehicle("Plane", "Plane", 0, 0), Vehicle("Car", "Player", 0, -20), Obj("Cp1"), Obj("Cp2"),
                        Obj("Landing"), Obj("Msg", json::array(), json::array(), false), Obj("More"),
                        Zone("Checkpoint", 100, 0, json::array({Comp(type, f)}))});
}

// One score tried at one gate. The values sit on both sides of each threshold, such as 60 and 70
// for Checkpoint61, and the passing one equals the threshold, so "at least" is told from "more
// than".
struct Gate {
    std::string type;
    int score;
    bool passes;
};

class ScoreGateTest : public MissionTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(ScoreGateTest, LetsTheAeroplaneThroughFromItsThreshold) {
    const Gate c = GetParam();
    Start(RouteScene(c.type));
    EXPECT_FALSE(active("More"));  // hidden at start
    if (c.type == "Checkpoint61") {
        EXPECT_FALSE(active("Landing"));
    }
    AeroplaneController::points = c.score;
    frame();  // the checkpoint copies the score
    // Set after the start, when the checkpoint has done its own hiding, so every type enters from
    // the same state and a later difference comes from the entry.
    obj("Landing").set_active(false);
    obj("Cp1").set_active(true);
    obj("Cp2").set_active(true);
    // Waits for either message, so a gate that decides wrongly still ends the wait and is caught
    // by the checks below. The returned time is the start from which the message's stay is
    // measured.
    const double at = Enter("Plane", "Checkpoint", [&] { return active("Msg") || active("More"); });
    auto* marker = obj("Checkpoint").get_component<engine::MiniMapMarker>();
    if (c.passes) {
        EXPECT_TRUE(active("Msg"));
        EXPECT_FALSE(active("More"));
        EXPECT_TRUE(active("Landing"));
        // Passing hides the route object that the type is wired to: Cp1 for Checkpoint61, Cp2 for
        // Checkpoint72 and Checkpoint82. The other one stays on.
        EXPECT_EQ(active("Cp1"), c.type != "Checkpoint61");
        EXPECT_EQ(active("Cp2"), c.type == "Checkpoint61");
        EXPECT_EQ(marker, nullptr);
        RunUntil([&] { return !active("Msg"); }, 9.0);
        // The hiding is noticed only at the end of a frame, so it may be up to one 60 Hz frame
        // off; the 1e-9 covers rounding. The 9 s limit above leaves room to see a late hide.
        EXPECT_NEAR(Now() - at, 8.0, 1.0 / 60 + 1e-9);
    } else {
        EXPECT_TRUE(active("More"));
        EXPECT_FALSE(active("Msg"));
        EXPECT_FALSE(active("Landing"));  // nothing else changes
        EXPECT_TRUE(active("Cp1"));
        EXPECT_TRUE(active("Cp2"));
        EXPECT_NE(marker, nullptr);
        RunUntil([&] { return !active("More"); }, 6.0);
        EXPECT_NEAR(Now() - at, 5.0, 1.0 / 60 + 1e-9);
    }
    EXPECT_EQ(AeroplaneController::points, c.score);  // checkpoints only read the score
}

INSTANTIATE_TEST_SUITE_P(Thresholds, ScoreGateTest,
                         ::testing::Values(Gate{"Checkpoint61", 60, false}, Gate{"Checkpoint61", 70, true},
                                           Gate{"Checkpoint72", 90, false}, Gate{"Checkpoint72", 100, true},
                                           Gate{"Checkpoint82", 190, false}, Gate{"Checkpoint82", 200, true},
                                           Gate{"Checkpoint82", 450, true}),
                         [](const auto& info) {
                             return info.param.type + "_" + std::to_string(info.param.score);
                         });

TEST_F(MissionTest, PointsGainedInTheFrameOfTheEntryDoNotCountYet) {
    Start(RouteScene("Checkpoint61"));
    AeroplaneController::points = 60;
    frame(0.02);  // one physics step per frame from here on, so the entry lands in a known frame
    const engine::vec3 p = obj("Checkpoint").transform().position();
    Place("Plane", p.x, p.y, p.z);
    AeroplaneController::points = 70;  // a ring in the same frame as the entry
    // The entry is judged by the score copied in the earlier frame, 60 against a threshold of 70,
    // so it is refused although points already reads 70.
    frame(0.02);
    EXPECT_TRUE(active("More"));
    EXPECT_FALSE(active("Landing"));
    // Out and in again one frame later: the copy has caught up.
    Place("Plane", 0, 0, 0);
    // This frame lets the physics see the aeroplane outside. Without it the next placement would
    // not be a new entry, and nothing would be judged again.
    frame(0.02);
    Place("Plane", p.x, p.y, p.z);
    frame(0.02);
    EXPECT_TRUE(active("Landing"));
}

TEST_F(MissionTest, TwoRefusalsOverlapAndTheFirstMessageRoutineHidesTheSecondsMessage) {
    Start(RouteScene("Checkpoint72"));
    // Hidden by hand, so that the last check shows neither refusal opened it.
    obj("Landing").set_active(false);
    // Frames of one physics step each: an entry lands in the frame after the placement.
    const double step = 0.02;
    const engine::vec3 p = obj("Checkpoint").transform().position();
    Place("Plane", p.x, p.y, p.z);
    frame(step);
    ASSERT_TRUE(active("More"));
    const double first = Now();
    Place("Plane", 0, 0, 0);
    while (Now() - first < 2.0 - step - 1e-9) frame(step);
    // The loop stops one step early, at 1.98 s. The entry then lands in the next frame, which puts
    // the second refusal exactly 2 s after the first.
    Place("Plane", p.x, p.y, p.z);
    frame(step);
    const double second = Now();
    ASSERT_NEAR(second - first, 2.0, 1e-6);
    while (active("More") && Now() - first < 8) frame(step);
    // If the second refusal restarted the wait, the message would stay until 7 s. The loop's limit
    // of 8 s lets that show up as a wrong time and not as an endless loop.
    EXPECT_NEAR(Now() - first, 5.0, 1e-6);  // the first routine's hide, 3 s after the second showed it
    // 150 steps of 0.02 s are 3 s, which takes the clock from 5 s to 8 s.
    for (int i = 0; i < 150; ++i) frame(step);  // past the second routine's hide at 7 s
    EXPECT_FALSE(active("More"));
    EXPECT_TRUE(active("Cp2"));
    EXPECT_FALSE(active("Landing"));
}

struct RouteCase {
    std::string type;
    // What is active after the entry, with Cp1 and Cp2 on and Landing off before it. Checkpoint1
    // only turns Landing on; the other two only turn Cp1 off.
    bool cp1_after, cp2_after, landing_after;
};

class RouteTest : public MissionTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, PassingSwitchesTheRouteAndTakesTheMarkerOff) {
    const RouteCase c = GetParam();
    Start(RouteScene(c.type));
    // Checkpoint71 and Checkpoint81 have no field for Landing, so it is hidden here for every
    // type; for Checkpoint1 a true afterwards can then only come from the entry.
    obj("Landing").set_active(false);
    Enter("Plane", "Checkpoint", [&] { return active("Msg"); });
    EXPECT_EQ(active("Cp1"), c.cp1_after);
    EXPECT_EQ(active("Cp2"), c.cp2_after);
    EXPECT_EQ(active("Landing"), c.landing_after);
    EXPECT_EQ(obj("Checkpoint").get_component<engine::MiniMapMarker>(), nullptr);
    RunGame(8.1);
    EXPECT_FALSE(active("Msg"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RouteTest,
                         ::testing::Values(RouteCase{"Checkpoint1", true, true, true},
                                           RouteCase{"Checkpoint71", false, true, false},
                                           RouteCase{"Checkpoint81", false, true, false}),
                         [](const auto& info) { return info.param.type; });

TEST_F(MissionTest, CheckpointOneHidesTheLandingGoalAtStart) {
    Start(RouteScene("Checkpoint1"));
    // RouteScene makes Landing active, so it is the checkpoint that has hidden it.
    EXPECT_FALSE(active("Landing"));
}

class OtherTagTest : public MissionTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(OtherTagTest, AnotherTagChangesNothing) {
    Start(RouteScene(GetParam()));
    // Above every threshold, so a gated checkpoint cannot stay shut for want of points: only the
    // tag is left to stop it.
    AeroplaneController::points = 1000;
    obj("Landing").set_active(false);
    // Three of the six types have no field for More and leave it showing, so it is hidden by hand
    // to make the check below hold for all.
    obj("More").set_active(false);
    // The spot where RouteScene puts the checkpoint's zone. No event is expected, so the test runs
    // a fixed second and does not wait for a message.
    Place("Car", 100, 0, 0);
    RunGame(1.0);
    EXPECT_FALSE(active("Msg"));
    EXPECT_FALSE(active("More"));
    EXPECT_FALSE(active("Landing"));
    EXPECT_TRUE(active("Cp1"));
    EXPECT_TRUE(active("Cp2"));
    EXPECT_NE(obj("Checkpoint").get_component<engine::MiniMapMarker>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllSix, OtherTagTest,
                         ::testing::Values("Checkpoint1", "Checkpoint61", "Checkpoint71", "Checkpoint72",
                                           "Checkpoint81", "Checkpoint82"));

}  // namespace
}  // namespace missions_test
