// Every way each level is lost, played through the headless runner from a store of its own:
// each level fails through its own failures or the countdown and unlocks nothing, and the
// driving levels are not won by holding the pedal.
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

struct Loss {
    const char* name;
    int level;
    std::vector<json> steps;
    double fails_at;    // game time of "Game Over Fun"
    double tolerance;
    std::vector<std::pair<std::string, bool>> watch;
};

const std::vector<Loss>& Losses() {
    static const std::vector<Loss> losses = {
        // Nobody flies: the countdown runs out 200 s after the briefing closes.
        {"level1_countdown", 1, {}, 202, 1.5, {{L(1, "Plane"), true}}},
        // A full tank lasts 100 s from the start, whether the aeroplane moves or not.
        {"level2_fuel", 2, {}, 100, 0.5, {{L(2, "Controls/FuelGauge"), true}}},
        // Into a tower of the town: the explosion's end trigger fails the level 1 s later.
        {"level3_tower", 3, {Place(6.0, L(3, "Plane"), {200, 30, 1600})}, 7.0, 0.2,
         {{L(3, "Plane/Explosion"), true}, {L(3, "Plane/Model"), false}}},
        // Into the sea.
        {"level4_water", 4, {Place(2.0, L(4, "Plane"), {0, -1, 1200})}, 3.0, 0.2,
         {{L(4, "Plane/Explosion"), true}, {L(4, "Plane/Model"), false}}},
        // A tower on the way carries the fail script.
        {"level5_tower", 5, {Place(2.0, L(5, "Heli"), {45, 30, 350})}, 2.0, 0.2, {{L(5, "Heli"), true}}},
        // Straight to the gate without the rings: refused, so the clock runs out.
        {"level6_gate_refused", 6, {Place(2.0, L(6, "Plane"), {1500, 40, 1650})}, 202, 1.5,
         {{L(6, "LandingZone"), false}, {L(6, "Checkpoint/Gate"), true}}},
    };
    return losses;
}

void PrintTo(const Loss& l, std::ostream* os) { *os << l.name; }

class LevelLoss : public ::testing::TestWithParam<Loss> {};

TEST_P(LevelLoss, FailsThroughItsOwnFailure) {
    const Loss& l = GetParam();
    std::vector<std::string> watch;
    for (const auto& [path, on] : l.watch) watch.push_back(path);
    auto r = level_play::Play(l.level, l.steps, l.fails_at + 5, "Game Over Fun", watch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(ReportLoggedAt(r.report, "Game Over Fun"), l.fails_at, l.tolerance);
    EXPECT_EQ(ReportLoggedAt(r.report, "Level Complete"), -1);
    EXPECT_EQ(StoredInt(r.data_dir, "levelUnlock"), l.level);
    for (const auto& [path, on] : l.watch) EXPECT_EQ(r.report["objects"][path]["active"], on) << path;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLoss, ::testing::ValuesIn(Losses()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace levels_test

namespace level_play {
namespace {

using skyrun_test::LoggedAt;
using skyrun_test::StoredInt;

using nlohmann::json;

using namespace level_steps;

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

class LevelFails : public ::testing::TestWithParam<Loss> {};

TEST_P(LevelFails, TheLevelFailsAndUnlocksNothing) {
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
const double kCountdownOut = kBriefingClosed + 201;

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelFails,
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

class PedalAlone : public ::testing::TestWithParam<PedalOnly> {};

TEST_P(PedalAlone, HoldingForwardAloneDoesNotCompleteTheLevel) {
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
    Levels, PedalAlone,
    ::testing::Values(
        // Up the village lane into the farmhouse at its end, where it stays till the countdown runs out.
        PedalOnly{"L09_into_the_farmhouse", 9, L(9, "Car1"), kCountdownOut - 1, kCountdownOut + 1, 60, 79},
        // Into the barrier in its own lane, which fails the level at once.
        PedalOnly{"L12_into_the_first_barrier", 12, L(12, "Car"), 2.5, 12, kLevel12Start[0].z + 20,
                  kLevel12FirstBarrier[0].z}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace level_play
