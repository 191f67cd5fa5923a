// Levels 1-6 of the game's "GamePlay" scene through the headless runner, each from a fresh
// store. The goals' logic: the briefing closed, the vehicle set down at each point of the
// level's route in turn (no flying: that the levels can be flown is the autopilot's proof,
// autopilot_proof_test.cpp), and "Level Complete" with levelUnlock raised on disk; and one
// way each level is lost.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "levels/gameplay_fixture.h"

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
    auto r = RunLevel(w.level, w.level, w.steps, w.arrive + w.end_wait + 5, "Level Complete", watch);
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

INSTANTIATE_TEST_SUITE_P(Levels1to6, LevelGoalLogic, ::testing::ValuesIn(Wins()),
                         [](const auto& info) { return std::string(info.param.name); });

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
    auto r = RunLevel(l.level, l.level, l.steps, l.fails_at + 5, "Game Over Fun", watch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(ReportLoggedAt(r.report, "Game Over Fun"), l.fails_at, l.tolerance);
    EXPECT_EQ(ReportLoggedAt(r.report, "Level Complete"), -1);
    EXPECT_EQ(StoredInt(r.data_dir, "levelUnlock"), l.level);
    for (const auto& [path, on] : l.watch) EXPECT_EQ(r.report["objects"][path]["active"], on) << path;
}

INSTANTIATE_TEST_SUITE_P(Levels1to6, LevelLoss, ::testing::ValuesIn(Losses()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace levels_test
