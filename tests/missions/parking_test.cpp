// The landing goals of levels 1 to 8 and the destination zone.
#include <gtest/gtest.h>

#include "engine/fx/mini_map.h"
#include "engine/physics/rigidbody.h"
#include "mission_fixture.h"
#include "missions/DestinationEndPOint.h"
#include "progress/GameManager.h"
#include "vehicles/AeroplaneController.h"

namespace missions_test {
namespace {

// A landing component and the seconds expected between touching its zone and completing the level.
struct EndWait {
    std::string type;
    double seconds;
};

// The still-view goals and the yacht goal share one scene: the flying aeroplane, a chase
// camera, and the end view(s).
json LandingScene(const std::string& type, const std::string& othertag = "Plane") {
    // Level 4 swaps the aeroplane and camera for a pair on the yacht, while the other levels show
    // one still view. The objects of both kinds are present in either case, and only the wiring
    // differs.
    json fields;
    if (type == "Level_4::Parking")
        fields = {{"PlayerPlane", "Plane/Model"}, {"YachtPlane", "Yacht/Plane"}, {"PlayerCamera", "ChaseCam"},
                  {"YachtCamera", "Yacht/Camera"}, {"othertag", othertag}};
    else
        fields = {{"StilCameraDisplay", "StillView"}, {"Aircraft", "Plane/Model"}, {"mainCamera", "ChaseCam"},
                  {"othertag", othertag}};
    // The script is given the child Model to hide, not the aeroplane itself, so the object
    // carrying the body and collider stays active after landing.
    json plane = Vehicle("Plane", "Plane", 0, 0);
    plane["children"] = json::array({Obj("Model")});
    // The spare vehicles wait at z -20 and -40, clear of one another and of the landing zone at x
    // 100.
    return json::array({plane, Vehicle("Plane2", "Plane", 0, -20), Vehicle("Car", "Player", 0, -40),
                        Obj("ChaseCam"), Obj("StillView"),
                        Obj("Yacht", json::array(), json::array({Obj("Plane"), Obj("Camera")})),
                        Zone("Landing", 100, 0, json::array({Comp(type, fields)}), false)});
}

class EndWaitTest : public MissionTest, public ::testing::WithParamInterface<EndWait> {};

TEST_P(EndWaitTest, LandingSwapsTheViewScoresTenAndCompletesAfterTheLevelsWait) {
    const EndWait c = GetParam();
    const bool yacht = c.type == "Level_4::Parking";
    Start(LandingScene(c.type));
    if (yacht) {
        // The end views are active in the scene data, so finding them hidden shows that the script
        // did it on start.
        EXPECT_FALSE(active("Yacht/Plane"));
        EXPECT_FALSE(active("Yacht/Camera"));
    } else {
        EXPECT_FALSE(active("StillView"));
    }
    // Starting from 40 shows that landing adds ten to the score and doesn't simply set it.
    AeroplaneController::points = 40;
    // The model disappearing marks the landing, and the wait is timed from that frame.
    const double landed = Enter("Plane", "Landing", [&] { return !active("Plane/Model"); });
    EXPECT_FALSE(active("ChaseCam"));
    EXPECT_TRUE(active(yacht ? "Yacht/Plane" : "StillView"));
    if (yacht) {
        EXPECT_TRUE(active("Yacht/Camera"));
    }
    EXPECT_EQ(AeroplaneController::points, 50);

    // Stops 0.1 s short of the wait, then allows 0.3 s for the completion: an 8 s level must be
    // open at 7.9 s and done by about 8.2 s.
    RunGame(c.seconds - 0.1);
    EXPECT_FALSE(gm().isCompleted);
    const double done = RunUntil([&] { return Completed(); }, 0.3);
    ASSERT_GE(done, 0);
    EXPECT_NEAR(done - landed, c.seconds, 1.0 / 60 + 1e-9);
}

// The wait differs by level: 4 s for levels 1 and 2, 3 s for level 4 and 8 s for the rest.
INSTANTIATE_TEST_SUITE_P(ByNamespace, EndWaitTest,
                         ::testing::Values(EndWait{"Level_1::Parking", 4}, EndWait{"Level_2::Parking", 4},
                                           EndWait{"Level_3::Parking", 8}, EndWait{"Level_4::Parking", 3},
                                           EndWait{"Level_5::Parking", 8}, EndWait{"Level_6::Parking", 8},
                                           EndWait{"Level_7::Parking", 8}, EndWait{"Level_8::Parking", 8}),
                         [](const auto& info) { return info.param.type.substr(0, 7); });

TEST_F(MissionTest, ACarAtALandingZoneDoesNothing) {
    Start(LandingScene("Level_2::Parking"));
    Place("Car", 100, 0, 0);
    // Longer than the 4 s wait of level 2, so a completion wrongly started by the car would have
    // shown by now.
    RunGame(6.0);
    EXPECT_TRUE(active("Plane/Model"));
    EXPECT_FALSE(active("StillView"));
    EXPECT_EQ(AeroplaneController::points, 0);
    EXPECT_FALSE(gm().isCompleted);
}

TEST_F(MissionTest, TheTagALandingWaitsForIsSceneData) {
    // The same kind of zone now waits for "Player", the tag of the car, which the default scene
    // ignores.
    Start(LandingScene("Level_5::Parking", "Player"));
    Enter("Car", "Landing", [&] { return active("StillView"); });
    RunGame(8.1);
    EXPECT_TRUE(Completed());
}

// The second aeroplane lands one second after the first, while the first wait is still running.
// Each landing adds ten and starts its own four-second wait, so the ends fall at about 4 and 5 s,
// and the later one must not complete the level again.
TEST_F(MissionTest, ASecondLandingScoresAgainAndTheLevelCompletesOnce) {
    Start(LandingScene("Level_1::Parking"));
    const double first = Enter("Plane", "Landing", [&] { return !active("Plane/Model"); });
    RunGame(1.0);
    Enter("Plane2", "Landing", [&] { return AeroplaneController::points == 20; });
    RunUntil([&] { return Completed(); }, 4.0);
    // LoggedAt gives the earliest matching line, which ties the completion to the first landing.
    EXPECT_NEAR(LoggedAt("Level Complete Fun") - first, 4.0, 1.0 / 60 + 1e-9);
    eng().set_time_scale(1);  // the completion halts time; let the second end run out
    RunGame(2.0);
    EXPECT_EQ(count_logged("Level Complete Fun"), 1);
    EXPECT_EQ(count_logged("Level Complete"), 1);
    EXPECT_EQ(AeroplaneController::points, 20);
}

// The loss comes 5 s into an 8 s wait, and the next 4 s run beyond its end, so the goal still
// makes its call on a level that is already over.
TEST_F(MissionTest, ALevelLostDuringTheEndWaitStaysLost) {
    Start(LandingScene("Level_3::Parking"));
    Enter("Plane", "Landing", [&] { return !active("Plane/Model"); });
    RunGame(5.0);
    gm().GameOver();  // the countdown ran out meanwhile
    RunGame(4.0);
    EXPECT_TRUE(gm().isCompleted);  // the late call only sets the flag
    EXPECT_TRUE(Failed());
    EXPECT_FALSE(Completed());
    // This line belongs to a completion that takes effect, so its absence shows that the late call
    // was turned away.
    EXPECT_EQ(count_logged("Level Complete"), 0);
}

TEST_F(MissionTest, AGoalDeactivatedDuringItsWaitNeverCompletes) {
    Start(LandingScene("Level_6::Parking"));
    Enter("Plane", "Landing", [&] { return !active("Plane/Model"); });
    RunGame(2.0);
    // Switching the zone off ends the wait running on it. The 8 s that follow go past the point, 8
    // s after landing, where the level would have completed.
    obj("Landing").set_active(false);
    RunGame(8.0);
    EXPECT_FALSE(gm().isCompleted);
}

// No views, camera or aircraft are given, so the script has to cope with each of them missing. The
// tag isn't set either, which leaves the check to the component's own default.
TEST_F(MissionTest, ALandingWithNothingWiredStillScoresAndCompletes) {
    Start(json::array({Vehicle("Plane", "Plane", 0, 0),
                       Zone("Landing", 100, 0, json::array({Comp("Level_7::Parking")}), false)}));
    Enter("Plane", "Landing", [&] { return AeroplaneController::points == 10; });
    RunGame(8.1);
    EXPECT_TRUE(Completed());
}

// --- the destination zone --------------------------------------------------------------

json DestinationScene(bool plane_mode, bool wired = true) {
    // IsPlan picks the ending: false freezes the vehicle and counts down, true hides it and plays
    // the end animation. With wired false, the references, the map marker and the car's body are
    // left out together.
    json fields = {{"IsPlan", plane_mode}};
    if (wired) {
        fields["Counter"] = "Panels/Count/Digits";
        fields["CounterImage"] = "Panels/Count";
        fields["Camera"] = "Cam";
        fields["Player"] = "Driver";
        fields["animation"] = "EndAnimation";
    }
    // The panel starts hidden and its digits read "-", so a visible "3" can only come from the
    // zone.
    json ui_count = Obj("Count", json::array(), json::array({Label("Digits", "-")}), false);
    json car = Vehicle("Car", "Player", 0, 0);
    json scripts = json::array({Comp("DestinationEndPOint", fields)});
    if (!wired) {
        // A car with no body of its own; the zone carries a kinematic one so it still reports.
        car["components"] = json::array({Comp("BoxCollider", {{"size", {1, 1, 1}}})});
        scripts.push_back(Comp("Rigidbody", {{"is_kinematic", true}, {"use_gravity", false}}));
    }
    return json::array({car, Vehicle("Plane", "Plane", 0, -20), Obj("Cam"), Obj("Driver"),
                        Obj("EndAnimation", json::array(), json::array(), false),
                        Obj("Panels", json::array(), json::array({ui_count})),
                        Zone("Destination", 100, 0, scripts, wired)});
}

TEST_F(MissionTest, VehicleModeFreezesTheCarAndCountsThreeTwoOne) {
    Start(DestinationScene(false));
    // Gives the car some motion, so the zero velocity checked after arrival shows that the zone
    // stopped it.
    obj("Car").get_component<engine::Rigidbody>()->set_velocity({0, 0, 5});
    EXPECT_NE(obj("Destination").get_component<engine::MiniMapMarker>(), nullptr);
    const double arrived = Enter("Car", "Destination", [&] { return logged("player collides"); });
    EXPECT_EQ(obj("Destination").get_component<engine::MiniMapMarker>(), nullptr);
    auto* body = obj("Car").get_component<engine::Rigidbody>();
    EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(body->velocity(), engine::vec3(0.0f));
    EXPECT_TRUE(active("Panels/Count"));
    EXPECT_EQ(Text("Panels/Count/Digits"), "3");
    // Holds each text of the label with the time it was first seen, starting with the "3" already
    // shown on arrival.
    std::vector<std::pair<double, std::string>> changes{{arrived, "3"}};
    // The condition has a second job: it runs after each frame, so it also records label changes
    // while waiting for the completion.
    const double done = RunUntil(
        [&] {
            if (Text("Panels/Count/Digits") != changes.back().second) changes.push_back({Now(), Text("Panels/Count/Digits")});
            return Completed();
        },
        4.0);
    // Has to stop the test on a mismatch, because the entries are indexed right below.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].second, "2");
    EXPECT_EQ(changes[2].second, "1");
    // The digits change one and two seconds after arrival, and the level completes at three, each
    // within one frame.
    EXPECT_NEAR(changes[1].first - arrived, 1.0, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(changes[2].first - arrived, 2.0, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(done - arrived, 3.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(Text("Panels/Count/Digits"), "1");  // never "0"
    // The car stays in view here, whereas plane mode hides it.
    EXPECT_TRUE(active("Car"));
}

// The car sets this off as well: the mode changes what happens on arrival, not which tag is
// accepted.
TEST_F(MissionTest, PlaneModeHidesTheArrivalAndCompletesOneAndAHalfSecondsLater) {
    Start(DestinationScene(true));
    const double arrived = Enter("Car", "Destination", [&] { return logged("player collides"); });
    EXPECT_FALSE(active("Car"));
    EXPECT_FALSE(active("Cam"));
    EXPECT_FALSE(active("Driver"));
    EXPECT_TRUE(active("EndAnimation"));
    EXPECT_EQ(obj("Destination").get_component<engine::MiniMapMarker>(), nullptr);
    const double done = RunUntil([&] { return Completed(); }, 2.0);
    EXPECT_NEAR(done - arrived, 1.5, 1.0 / 60 + 1e-9);
}

TEST_F(MissionTest, ADestinationIgnoresOtherTags) {
    Start(DestinationScene(false));
    Place("Plane", 100, 0, 0);
    // Four seconds outlast the three-second countdown, so one started by mistake would have
    // completed the level.
    RunGame(4.0);
    EXPECT_FALSE(logged("player collides"));
    EXPECT_NE(obj("Destination").get_component<engine::MiniMapMarker>(), nullptr);
    EXPECT_FALSE(gm().isCompleted);
}

// The missing panel, camera, marker and body must not cut the countdown short: the level still
// completes three seconds after arrival.
TEST_F(MissionTest, ADestinationWithNothingWiredNoMarkerAndABodilessCarStillCompletes) {
    Start(DestinationScene(false, false));
    const double arrived = Enter("Car", "Destination", [&] { return logged("player collides"); });
    const double done = RunUntil([&] { return Completed(); }, 4.0);
    EXPECT_NEAR(done - arrived, 3.0, 1.0 / 60 + 1e-9);
}

class CountdownStartTest : public MissionTest, public ::testing::WithParamInterface<int> {};

TEST_P(CountdownStartTest, NothingToCountCompletesAtOnceAndLeavesTheLabel) {
    Start(DestinationScene(false));
    auto* dest = obj("Destination").get_component<DestinationEndPOint>();
    // The routine is started directly, without a vehicle. No frame runs before the checks, so the
    // completion has to happen inside start_routine, before any wait, and the label keeps its "-".
    dest->start_routine(dest->Countdown(GetParam()));
    EXPECT_TRUE(gm().isCompleted);
    EXPECT_EQ(Text("Panels/Count/Digits"), "-");
}

// Zero is the boundary, and -2 shows that a negative count ends the same way and doesn't keep
// counting down.
INSTANTIATE_TEST_SUITE_P(ZeroAndBelow, CountdownStartTest, ::testing::Values(0, -2));

}  // namespace
}  // namespace missions_test
