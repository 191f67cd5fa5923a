// Levels 7-12 of the real "GamePlay" scene, each played through the headless runner from a
// store of its own. The goal logic: each level's vehicles placed along its route complete it
// and unlock the next (placing proves nothing about driving; levels_7to12_drive_test.cpp and
// levels_7to12_autopilot_test.cpp drive and fly them). Each level fails through its own
// failures or the countdown, and the driving levels are not won by holding the pedal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "level_routes.h"
#include "support/process.h"
#include "support/report.h"
#include "script_steps.h"

namespace levels_7to12 {
namespace {

using skyrun_test::LoggedAt;
using skyrun_test::StoredInt;
using skyrun_test::CountLogged;

using nlohmann::json;

constexpr double kBriefingClosed = 1.5;
constexpr int kLevels = 12;

using namespace level_steps;

// What a run left behind; its data folder goes with it.
struct Outcome {
    json report;
    std::string data_dir;
    int status = -1;
    std::string err;

    Outcome() = default;
    Outcome(Outcome&& o) noexcept
        : report(std::move(o.report)), data_dir(std::move(o.data_dir)), status(o.status), err(std::move(o.err)) {
        o.data_dir.clear();
    }
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() {
        std::error_code ec;
        if (!data_dir.empty()) std::filesystem::remove_all(data_dir, ec);
    }
};

// One headless run in a new data folder whose store holds only the progress that reaches
// `level` (current and highest unlocked level); the briefing is closed at 1.5 s.
Outcome Play(int level, const std::vector<json>& steps, double seconds, const std::string& until,
         const std::vector<std::string>& watch = {}) {
    Outcome r;
    r.data_dir = skyrun_test::temp_dir("levels7to12-" + std::to_string(level));
    {
        engine::SqlitePrefStore store(engine::default_prefs_path(r.data_dir));
        store.set_int("level", level);
        store.set_int("levelUnlock", level);
        store.flush();
    }
    json script = {{"steps", json::array({{{"at", kBriefingClosed}, {"click", "Canvas/pnMission/Card/btnClose"}}})}};
    for (const auto& s : steps) script["steps"].push_back(s);
    const std::string script_path = r.data_dir + "/script.json";
    skyrun_test::write_text(script_path, script.dump());
    std::vector<std::string> shown = {"Canvas/pnLevelComplete", "Canvas/pnGameOver",
                                      "Canvas/pnLevelComplete/Card/nextButton"};
    shown.insert(shown.end(), watch.begin(), watch.end());
    const auto argv = skyrun_test::LevelRunArgs(level, script_path, seconds, r.data_dir, shown, until);
    auto run = skyrun_test::RunAndReadReport(argv);
    r.status = run.status;
    r.err = run.err;
    r.report = std::move(run.report);
    return r;
}

bool Shown(const Outcome& r, const std::string& path) { return r.report["objects"].value(path, nlohmann::json::object()).value("active", false); }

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

class Levels7to12GoalLogic : public ::testing::TestWithParam<Win> {};

TEST_P(Levels7to12GoalLogic, PlacedAlongTheRouteTheGoalCompletesTheLevelAndUnlocksTheNext) {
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

INSTANTIATE_TEST_SUITE_P(Levels, Levels7to12GoalLogic,
                         ::testing::Values(Win{"L07_checkpoints_100", 7, Level7Route, 40},
                                           Win{"L08_checkpoints_200", 8, Level8Route, 40},
                                           Win{"L09_car_car_truck", 9, Level9Placed, 60},
                                           Win{"L10_car_car_aeroplane", 10, Level10Route, 60},
                                           Win{"L11_diver", 11, Level11Route, 30},
                                           Win{"L12_city_drive", 12, Level12Placed, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what the routes show on the way ------------------------------------------------------

TEST(Levels7to12GoalLogicOnTheWay, Level7OpensItsGateWithTheRingsOfItsOwnRoute) {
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

TEST(Levels7to12GoalLogicOnTheWay, Level9HandsOverToTheTruckWhichCrossesTheWeighbridge) {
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

TEST(Levels7to12GoalLogicOnTheWay, Level10SwitchesViewAndControlsToTheAeroplane) {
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

TEST(Levels7to12GoalLogicOnTheWay, Level11CountsEveryRingAndDecidesThreeSecondsAfterTheGoal) {
    Outcome r = Play(11, Level11Route(), 30, "Level Complete", {L(11, "Goal/CelebratingDiver"), L(11, "Diver")});
    const int rings = static_cast<int>(kLevel11Rings.size());
    EXPECT_GE(LoggedAt(r.report, "Rings=" + std::to_string(rings)), 0);
    EXPECT_GE(rings, kLevel11RingsToWin);
    const double arrival = 2.0 + 0.3 * rings;
    EXPECT_NEAR(LoggedAt(r.report, "Level Complete") - arrival, 3.0, 0.1);
    EXPECT_TRUE(Shown(r, L(11, "Goal/CelebratingDiver")));
    EXPECT_FALSE(Shown(r, L(11, "Diver")));
}

TEST(Levels7to12GoalLogicOnTheWay, Level12CountsDownAtTheDropOffWithTheCitizensOut) {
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

// --- failures -----------------------------------------------------------------------------

struct Loss {
    const char* name;
    int level;
    std::vector<json> steps;
    double seconds;
    double fails_from, fails_to;  // game time of "Game Over Fun"
    std::vector<std::string> shown, hidden;
    bool run_on = false;  // play all `seconds` instead of stopping at the failure
};

void PrintTo(const Loss& l, std::ostream* os) { *os << l.name; }

class Levels7to12Loss : public ::testing::TestWithParam<Loss> {};

TEST_P(Levels7to12Loss, TheLevelFailsAndUnlocksNothing) {
    const Loss& l = GetParam();
    std::vector<std::string> watch = l.shown;
    watch.insert(watch.end(), l.hidden.begin(), l.hidden.end());
    Outcome r = Play(l.level, l.steps, l.seconds, l.run_on ? "" : "Game Over Fun", watch);
    ASSERT_EQ(r.status, 0) << r.err;
    const double failed = LoggedAt(r.report, "Game Over Fun");
    ASSERT_GE(failed, 0) << r.report.dump(1).substr(0, 4000);
    EXPECT_GE(failed, l.fails_from);
    EXPECT_LE(failed, l.fails_to);
    EXPECT_LT(LoggedAt(r.report, "Level Complete"), 0);
    EXPECT_TRUE(Shown(r, "Canvas/pnGameOver"));
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], l.level);
    EXPECT_EQ(StoredInt(r.data_dir, "levelUnlock"), l.level);
    for (const auto& p : l.shown) EXPECT_TRUE(Shown(r, p)) << p;
    for (const auto& p : l.hidden) EXPECT_FALSE(Shown(r, p)) << p;
}

std::vector<json> Level8StraightToTheGate() {
    std::vector<json> s;
    PlaceAlong(s, 2.0, L(8, "Plane"), {kLevel8Checkpoint1[0], kLevel8Checkpoint2[0]});
    return s;
}

std::vector<json> Level11FewRings() {
    std::vector<json> s;
    const std::vector<engine::vec3> some(kLevel11Rings.begin(), kLevel11Rings.begin() + (kLevel11RingsToWin - 1));
    const double t = PlaceAlong(s, 2.0, L(11, "Diver"), some);
    s.push_back(Place(t, L(11, "Diver"), kLevel11Goal[0]));
    return s;
}

const double kCountdownOut = kBriefingClosed + 201;

INSTANTIATE_TEST_SUITE_P(
    Levels, Levels7to12Loss,
    ::testing::Values(
        // Into a radio mast: the explosion's end trigger fails the level a second later.
        Loss{"L07_mast_crash", 7, {Place(2.0, L(7, "Plane"), kLevel7Masts[0])}, 10, 2.9, 3.2,
             {L(7, "Plane/Explosion")}, {L(7, "Plane/Model")}},
        // Straight to the gate with no points: refused, so only the countdown can end it.
        Loss{"L08_gate_refused_countdown", 8, Level8StraightToTheGate(), 215, kCountdownOut - 1, kCountdownOut + 1,
             {L(8, "Checkpoint2")}, {L(8, "LandingZone")}},
        // Car 1 delivered, then nobody drives on.
        Loss{"L09_countdown", 9, {Place(2.0, L(9, "Car1"), kLevel9Dest1[0])}, 215, kCountdownOut - 1,
             kCountdownOut + 1, {L(9, "OldTruck")}, {L(9, "Truck")}},
        // The aeroplane takes over but never leaves its stand: the tank runs dry in 100 s.
        Loss{"L10_out_of_fuel", 10, {Axis(2.0, "Vertical", 1), Axis(16.0, "Vertical", 0)}, 215, 105, 125,
             {L(10, "Plane"), L(10, "Controls/Fuel")}, {L(10, "EndView")}},
        // A balloon: the level fails at once and the diver is gone half a second later.
        Loss{"L11_balloon", 11, {Place(2.0, L(11, "Diver"), kLevel11Balloons[0])}, 4, 1.95, 2.1,
             {L(11, "SpareListener")}, {L(11, "Diver")}, true},
        // One ring short at the goal: lost three seconds after arriving.
        Loss{"L11_too_few_rings", 11, Level11FewRings(), 20, 2.0 + 0.3 * (kLevel11RingsToWin - 1) + 2.9,
             2.0 + 0.3 * (kLevel11RingsToWin - 1) + 3.1, {L(11, "Goal/CelebratingDiver")}, {}},
        // Straight into the first barrier of the avenue.
        Loss{"L12_barrier", 12,
             {Place(2.0, L(12, "Car"), kLevel12FirstBarrier[0] - engine::vec3(0, 0, 6), 0), Axis(2.0, "Vertical", 1)},
             15, 2.5, 6, {}, {L(12, "Controls/CounterPanel")}},
        // Standing in the oncoming lane of Avenue A: the traffic does not stop.
        Loss{"L12_traffic", 12, {Place(2.0, L(12, "Car"), {-3.5f, 0.1f, 100}, 0)}, 20, 3, 10, {},
             {L(12, "Controls/CounterPanel")}},
        // Past the warning sign and then under the rock slide: the first rock lands on the car.
        Loss{"L12_rock", 12,
             {Place(2.0, L(12, "Car"), kLevel12RockWarning[0], 0), Place(2.1, L(12, "Car"), {5.4f, 0.1f, 97}, 0)}, 10,
             2.2, 5, {L(12, "RockSlide"), L(12, "Controls/RockText")}, {L(12, "Controls/CounterPanel")}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the pedal alone ----------------------------------------------------------------------

// The Up key pressed at 2 s and held to the end, through the player's own key bindings: the
// car drives straight on until something stops it, and the level is not won.
struct PedalOnly {
    const char* name;
    int level;
    std::string vehicle;
    double fails_from, fails_to;  // game time of "Game Over Fun"
    float min_z, max_z;           // where the car ends up (it did drive, as far as the first obstacle)
};

void PrintTo(const PedalOnly& p, std::ostream* os) { *os << p.name; }

class Levels7to12PedalOnly : public ::testing::TestWithParam<PedalOnly> {};

TEST_P(Levels7to12PedalOnly, HoldingForwardAloneDoesNotCompleteTheLevel) {
    const PedalOnly& p = GetParam();
    Outcome r = Play(p.level, {{{"at", 2.0}, {"down", "Up"}}}, kCountdownOut + 10, "Game Over Fun", {p.vehicle});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(LoggedAt(r.report, "Level Complete"), 0);
    const double failed = LoggedAt(r.report, "Game Over Fun");
    EXPECT_GE(failed, p.fails_from);
    EXPECT_LE(failed, p.fails_to);
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], p.level);
    const auto& car = r.report["objects"][p.vehicle];
    ASSERT_TRUE(car.contains("position")) << car;
    const float z = car["position"][2].get<float>();
    EXPECT_GE(z, p.min_z) << car;
    EXPECT_LE(z, p.max_z) << car;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Levels7to12PedalOnly,
    ::testing::Values(
        // Up the village lane into the farmhouse at its end, where it stays till the countdown runs out.
        PedalOnly{"L09_into_the_farmhouse", 9, L(9, "Car1"), kCountdownOut - 1, kCountdownOut + 1, 60, 79},
        // Into the barrier in its own lane, which fails the level at once.
        PedalOnly{"L12_into_the_first_barrier", 12, L(12, "Car"), 2.5, 12, kLevel12Start[0].z + 20,
                  kLevel12FirstBarrier[0].z}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Levels7to12GoalLogicOnTheWay, Level8RefusesItsGateWithoutTwoHundredPoints) {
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
}  // namespace levels_7to12
