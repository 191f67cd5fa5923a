// Every level's goal logic, played through the headless runner, each from a fresh store:
// the briefing closed, the vehicles set down along the level's route in turn (placing proves
// nothing about flying or driving: the autopilot's proof, autopilot_proof_test.cpp, and
// drive_test.cpp fly and drive them), and "Level Complete" with levelUnlock raised on disk;
// and what the goals of levels 7-12 show on the way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "headless_play.h"
#include "level_routes.h"
#include "levels/gameplay_fixture.h"
#include "script_steps.h"
#include "support/report.h"

namespace levels_test {
namespace {

using nlohmann::json;

struct Win {
    const char* name;
    int level;
    std::vector<json> steps;  // after the briefing closes at 1.5 s
    double arrive;            // when the last step puts the vehicle in the goal
    double end_wait;          // the goal's wait before the level completes
    std::vector<std::pair<std::string, bool>> watch;  // objects and their state at the end
};

std::vector<json> Through(double from, double every, const std::string& path,
                          const std::vector<std::vector<float>>& points) {
    std::vector<json> steps;
    for (size_t i = 0; i < points.size(); ++i) steps.push_back(Place(from + every * i, path, points[i]));
    return steps;
}

const std::vector<Win>& Wins() {
    static const std::vector<Win> wins = {
        {"tutorial_runway", 1,
         Through(2.0, 0.3, L(1, "Plane"), {{0, 40, 1100}, {0, 48, 1500}, {0, 40, 1900}, {0, 3, 2700}}),
         2.9, 4,
         {{L(1, "Rings/Ring1"), false}, {L(1, "Rings/Ring3"), false}, {L(1, "EndView"), true},
          {L(1, "Plane"), false}}},
        {"valley_runway", 2,
         Through(2.0, 0.3, L(2, "Plane"), {{0, 45, 1050}, {120, 55, 1450}, {330, 55, 1780}, {600, 45, 1980},
                                           {1100, 3, 2060}}),
         3.2, 4, {{L(2, "Rings/Ring4"), false}, {L(2, "EndView"), true}}},
        // The cut-scene hides the aeroplane for its first five seconds.
        {"passengers", 3,
         Through(6.0, 0.3, L(3, "Plane"), {{-120, 15, 1300}, {150, 15, 2100}, {0, 15, 2850}, {0, 3, 3600}}),
         6.9, 8,
         {{L(3, "Stops/Stop1/Passengers"), false}, {L(3, "Stops/Stop2/Passengers"), false},
          {L(3, "Stops/Stop3/Passengers"), false}, {L(3, "PassengerScene"), false}, {L(3, "EndView"), true}}},
        {"yacht", 4,
         Through(2.0, 0.3, L(4, "Plane"), {{0, 14, 1400}, {0, 12, 2000}, {0, 10, 2700}}), 2.6, 3,
         {{L(4, "Yacht/YachtPlane"), true}, {L(4, "Yacht/YachtCamera"), true}, {L(4, "Plane"), false},
          {L(4, "Camera"), false}}},
        {"helicopter_pads", 5,
         Through(2.0, 0.4, L(5, "Heli"), {{0, 30, 120}, {5, 30, 350}, {145, 30, 610}, {160, 3, 900}}), 3.2, 8,
         {{L(5, "EndView"), true}, {L(5, "Heli"), false}}},
        // Seven of the nine rings make the 70 points the gate asks for.
        {"score_gate", 6,
         Through(2.0, 0.3, L(6, "Plane"), {{0, 40, 1000}, {0, 45, 1350}, {60, 50, 1700}, {200, 50, 2000},
                                           {400, 50, 2200}, {650, 50, 2300}, {900, 50, 2300},
                                           {1500, 40, 1650}, {1500, 3, 1100}}),
         4.4, 8,
         {{L(6, "Rings/Ring8"), true}, {L(6, "Checkpoint/Gate"), false}, {L(6, "LandingZone"), true},
          {L(6, "EndView"), true}}},
    };
    return wins;
}

void PrintTo(const Win& w, std::ostream* os) { *os << w.name; }

class LevelGoalLogic : public ::testing::TestWithParam<Win> {};

TEST_P(LevelGoalLogic, TheRoutesGoalsInTurnCompleteTheLevelAndUnlockTheNext) {
    const Win& w = GetParam();
    std::vector<std::string> watch;
    for (const auto& [path, on] : w.watch) watch.push_back(path);
    auto r = level_play::Play(w.level, w.steps, w.arrive + w.end_wait + 5, "Level Complete", watch);
    ASSERT_EQ(r.status, 0) << r.err;
    const double done = ReportLoggedAt(r.report, "Level Complete");
    ASSERT_GT(done, 0) << r.report.dump(1);
    EXPECT_NEAR(done, w.arrive + w.end_wait, 0.2);
    EXPECT_EQ(ReportLoggedAt(r.report, "Game Over Fun"), -1);
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], w.level + 1);
    EXPECT_EQ(StoredInt(r.data_dir, "levelUnlock"), w.level + 1);
    EXPECT_EQ(StoredInt(r.data_dir, "level"), w.level);
    EXPECT_EQ(r.report["objects"]["Canvas/pnLevelComplete"]["active"], true);
    for (const auto& [path, on] : w.watch) EXPECT_EQ(r.report["objects"][path]["active"], on) << path;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelGoalLogic, ::testing::ValuesIn(Wins()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace levels_test

namespace level_play {
namespace {

using skyrun_test::LoggedAt;
using skyrun_test::StoredInt;
using skyrun_test::CountLogged;

using nlohmann::json;

constexpr int kLevels = 12;

using namespace level_steps;

// --- the routes ---------------------------------------------------------------------------

// Take-off power, then through the rings, both checkpoints and into the landing zone.
std::vector<json> CheckpointFlight(int n, const std::vector<engine::vec3>& a, const engine::vec3& cp1,
                                   const std::vector<engine::vec3>& b, const engine::vec3& cp2,
                                   const engine::vec3& landing) {
    std::vector<json> s = {Scroll(2.0, L(n, "Controls/PlaneControls/Throttle"), 1)};
    double t = PlaceAlong(s, 2.5, L(n, "Plane"), a);
    t = PlaceAlong(s, t, L(n, "Plane"), {cp1});
    t = PlaceAlong(s, t, L(n, "Plane"), b);
    t = PlaceAlong(s, t, L(n, "Plane"), {cp2});
    s.push_back(Place(t + 0.5, L(n, "Plane"), landing));
    return s;
}

std::vector<json> Level7Route() {
    return CheckpointFlight(7, kLevel7RingsA, kLevel7Checkpoint1[0], kLevel7RingsB, kLevel7Checkpoint2[0],
                            kLevel7Landing[0]);
}
std::vector<json> Level8Route() {
    return CheckpointFlight(8, kLevel8RingsA, kLevel8Checkpoint1[0], kLevel8RingsB, kLevel8Checkpoint2[0],
                            kLevel8Landing[0]);
}

// Car 1 placed in the depot's bay; car 2, once freed, in the truck yard's; the truck, once
// shown, over the weighbridge's front plate, its back plate and into the warehouse bay.
std::vector<json> Level9Placed() {
    return {Place(2.0, L(9, "Car1"), kLevel9Dest1[0]), Place(3.0, L(9, "Car2"), kLevel9Dest2[0]),
            Place(4.5, L(9, "Truck"), kLevel9Plates[0]), Place(5.0, L(9, "Truck"), kLevel9Plates[1]),
            Place(5.5, L(9, "Truck"), kLevel9TruckGoal[0])};
}

// The two cars are driven; once the aeroplane has taken over it is flown through its rings
// and the gate that opens the runway, and into the landing zone.
std::vector<json> Level10Route() {
    std::vector<json> s = {Axis(2.0, "Vertical", 1), Axis(16.0, "Vertical", 0),
                           Scroll(17.0, L(10, "Controls/PlaneControls/Throttle"), 1)};
    double t = PlaceAlong(s, 18.0, L(10, "Plane"), kLevel10Rings);
    t = PlaceAlong(s, t, L(10, "Plane"), kLevel10Gate);
    s.push_back(Place(t + 0.5, L(10, "Plane"), kLevel10Landing[0]));
    return s;
}

// Every ring in swimming order, then the goal.
std::vector<json> Level11Route() {
    std::vector<json> s;
    const double t = PlaceAlong(s, 2.0, L(11, "Diver"), kLevel11Rings);
    s.push_back(Place(t, L(11, "Diver"), kLevel11Goal[0]));
    return s;
}

// The car placed at the drop-off point once every citizen is out (the last at 14 s).
std::vector<json> Level12Placed() { return {Place(12.0, L(12, "Car"), kLevel12DropOff[0], -90)}; }

struct Win {
    const char* name;
    int level;
    std::vector<json> (*route)();
    double seconds;
};

void PrintTo(const Win& w, std::ostream* os) { *os << w.name; }

class PlacedGoalLogic : public ::testing::TestWithParam<Win> {};

TEST_P(PlacedGoalLogic, PlacedAlongTheRouteTheGoalCompletesTheLevelAndUnlocksTheNext) {
    const Win& w = GetParam();
    Outcome r = Play(w.level, w.route(), w.seconds, "Level Complete");
    ASSERT_EQ(r.status, 0) << r.err;
    const double done = LoggedAt(r.report, "Level Complete");
    ASSERT_GE(done, 0) << r.report.dump(1).substr(0, 4000);
    EXPECT_LT(LoggedAt(r.report, "Game Over Fun"), 0);
    EXPECT_LT(done - kBriefingClosed, 100) << "well inside the 200 s countdown";
    EXPECT_TRUE(Shown(r, "Canvas/pnLevelComplete"));
    EXPECT_FALSE(Shown(r, "Canvas/pnGameOver"));
    // The last level has nothing to unlock and no next button.
    const int next = w.level < kLevels ? w.level + 1 : kLevels;
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], next);
    EXPECT_EQ(StoredInt(r.data_dir, "levelUnlock"), next);
    EXPECT_EQ(StoredInt(r.data_dir, "level"), w.level);
    EXPECT_EQ(Shown(r, "Canvas/pnLevelComplete/Card/nextButton"), w.level < kLevels);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlacedGoalLogic,
                         ::testing::Values(Win{"L07_checkpoints_100", 7, Level7Route, 40},
                                           Win{"L08_checkpoints_200", 8, Level8Route, 40},
                                           Win{"L09_car_car_truck", 9, Level9Placed, 60},
                                           Win{"L10_car_car_aeroplane", 10, Level10Route, 60},
                                           Win{"L11_diver", 11, Level11Route, 30},
                                           Win{"L12_city_drive", 12, Level12Placed, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what the routes show on the way ------------------------------------------------------

TEST(GoalLogicOnTheWay, Level7OpensItsGateWithTheRingsOfItsOwnRoute) {
    // A fresh run starts with no points: the gate needs the rings before it (14, 100 needed).
    ASSERT_GE(kLevel7RingsA.size() + kLevel7RingsB.size(), 10u);
    const std::vector<std::string> watch = {L(7, "Rings/Ring1"), L(7, "Rings/Ring14"), L(7, "Checkpoint1/Gate"),
                                            L(7, "Checkpoint2/Gate"), L(7, "LandingZone"),
                                            L(7, "Controls/GetMorePoints"), L(7, "Plane"), L(7, "EndView")};
    Outcome r = Play(7, Level7Route(), 40, "Level Complete", watch);
    EXPECT_FALSE(Shown(r, L(7, "Rings/Ring1")));   // collected
    EXPECT_FALSE(Shown(r, L(7, "Rings/Ring14")));
    EXPECT_FALSE(Shown(r, L(7, "Checkpoint1/Gate")));
    EXPECT_FALSE(Shown(r, L(7, "Checkpoint2/Gate")));
    EXPECT_TRUE(Shown(r, L(7, "LandingZone")));
    EXPECT_FALSE(Shown(r, L(7, "Controls/GetMorePoints")));
    EXPECT_FALSE(Shown(r, L(7, "Plane")));  // swapped for the end view
    EXPECT_TRUE(Shown(r, L(7, "EndView")));
}

TEST(GoalLogicOnTheWay, Level9HandsOverToTheTruckWhichCrossesTheWeighbridge) {
    const std::vector<std::string> watch = {L(9, "Car1"), L(9, "Car2"), L(9, "OldTruck"), L(9, "Truck"),
                                            L(9, "LoadSupport"), L(9, "Dest1"), L(9, "TruckDestination"),
                                            L(9, "Controls/CounterPanel")};
    Outcome r = Play(9, Level9Placed(), 60, "Level Complete", watch);
    const double front = LoggedAt(r.report, "PlayerEntertfront");
    const double left_front = LoggedAt(r.report, "PlayerEnterDownFrnt");
    const double arrived = LoggedAt(r.report, "player collides");
    ASSERT_GT(front, 0);
    EXPECT_GT(left_front, front);
    EXPECT_GT(arrived, left_front);
    EXPECT_NEAR(LoggedAt(r.report, "Level Complete") - arrived, 3.0, 0.05);
    EXPECT_FALSE(Shown(r, L(9, "Car1")));
    EXPECT_FALSE(Shown(r, L(9, "Car2")));
    EXPECT_FALSE(Shown(r, L(9, "OldTruck")));
    EXPECT_TRUE(Shown(r, L(9, "Truck")));
    EXPECT_FALSE(Shown(r, L(9, "LoadSupport")));  // the barrier opened for car 2
    EXPECT_FALSE(Shown(r, L(9, "Dest1")));        // switched itself off after the hand-over
    EXPECT_TRUE(Shown(r, L(9, "TruckDestination")));
    EXPECT_TRUE(Shown(r, L(9, "Controls/CounterPanel")));
}

TEST(GoalLogicOnTheWay, Level10SwitchesViewAndControlsToTheAeroplane) {
    const std::vector<std::string> watch = {L(10, "Camera"), L(10, "AeroCam"), L(10, "EndView"), L(10, "Dest2"),
                                            L(10, "Cargo"), L(10, "Controls/CarControls"),
                                            L(10, "Controls/PlaneControls"), L(10, "Controls/Fuel")};
    Outcome r = Play(10, Level10Route(), 60, "Level Complete", watch);
    ASSERT_GE(LoggedAt(r.report, "Level Complete"), 0);
    EXPECT_FALSE(Shown(r, L(10, "Camera")));
    EXPECT_FALSE(Shown(r, L(10, "AeroCam")));  // the landing's end view took over
    EXPECT_TRUE(Shown(r, L(10, "EndView")));
    EXPECT_FALSE(Shown(r, L(10, "Dest2")));
    EXPECT_TRUE(Shown(r, L(10, "Cargo")));  // kept by the aeroplane variant of the hand-over
    EXPECT_FALSE(Shown(r, L(10, "Controls/CarControls")));
    EXPECT_TRUE(Shown(r, L(10, "Controls/PlaneControls")));
    EXPECT_TRUE(Shown(r, L(10, "Controls/Fuel")));
}

TEST(GoalLogicOnTheWay, Level11CountsEveryRingAndDecidesThreeSecondsAfterTheGoal) {
    Outcome r = Play(11, Level11Route(), 30, "Level Complete", {L(11, "Goal/CelebratingDiver"), L(11, "Diver")});
    const int rings = static_cast<int>(kLevel11Rings.size());
    EXPECT_GE(LoggedAt(r.report, "Rings=" + std::to_string(rings)), 0);
    EXPECT_GE(rings, kLevel11RingsToWin);
    const double arrival = 2.0 + 0.3 * rings;
    EXPECT_NEAR(LoggedAt(r.report, "Level Complete") - arrival, 3.0, 0.1);
    EXPECT_TRUE(Shown(r, L(11, "Goal/CelebratingDiver")));
    EXPECT_FALSE(Shown(r, L(11, "Diver")));
}

TEST(GoalLogicOnTheWay, Level12CountsDownAtTheDropOffWithTheCitizensOut) {
    const std::vector<std::string> watch = {L(12, "Citizens/Citizen1"), L(12, "Citizens/Citizen8"),
                                            L(12, "Controls/CounterPanel")};
    Outcome r = Play(12, Level12Placed(), 40, "Level Complete", watch);
    const double arrived = LoggedAt(r.report, "player collides");
    ASSERT_GE(arrived, 12.0);
    EXPECT_NEAR(LoggedAt(r.report, "Level Complete") - arrived, 3.0, 0.05);
    EXPECT_TRUE(Shown(r, L(12, "Citizens/Citizen1")));
    EXPECT_TRUE(Shown(r, L(12, "Citizens/Citizen8")));  // the last one comes out at 14 s
    EXPECT_TRUE(Shown(r, L(12, "Controls/CounterPanel")));
    // The friend at the drop-off walks over once the car is within reach.
    EXPECT_GT(CountLogged(r.report, "InSide Outer IF"), 0);
}

TEST(GoalLogicOnTheWay, Level8RefusesItsGateWithoutTwoHundredPoints) {
    ASSERT_GE(kLevel8RingsA.size() + kLevel8RingsB.size(), 20u);
    Outcome r = Play(8, Level8StraightToTheGate(), 5, "",
                 {L(8, "Controls/GetMorePoints"), L(8, "Checkpoint2/Gate"), L(8, "LandingZone"),
                  L(8, "Controls/Checkpoint1Text")});
    EXPECT_TRUE(Shown(r, L(8, "Controls/GetMorePoints")));
    EXPECT_TRUE(Shown(r, L(8, "Checkpoint2/Gate")));
    EXPECT_FALSE(Shown(r, L(8, "LandingZone")));
    EXPECT_TRUE(Shown(r, L(8, "Controls/Checkpoint1Text")));  // the first one let it through
}

}  // namespace
}  // namespace level_play
