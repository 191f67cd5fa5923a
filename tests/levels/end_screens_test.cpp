// The end panels of the real "GamePlay" scene, read from the texts a headless run drew last:
// every way of losing a level names its cause on the game-over panel, and a completed level
// shows this play's figures. Placements put the vehicle where each goal acts: what is tested
// is what the goal says, not that the level can be flown there. Also what the HUD tells on
// the way through a hand-over level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "headless_play.h"
#include "level_routes.h"
#include "support/process.h"
#include "support/report.h"
#include "script_steps.h"

namespace end_screens {
namespace {

using nlohmann::json;
using namespace level_play;

constexpr double kBriefingClosed = 1.5;

using namespace level_steps;

struct Outcome {
    int status = -1;
    std::string err;
    json report;
    // A drawn label's text, or "" when it was not drawn.
    std::string Text(const std::string& path) const { return report["texts"].value(path, std::string()); }
};

// One headless run of `level` from a store of its own (removed afterwards), the briefing
// closed at 1.5 s.
Outcome Play(int level, const std::vector<json>& steps, double seconds, const std::string& until,
         const std::vector<std::string>& watch = {}) {
    const std::string dir = skyrun_test::temp_dir("end-screens-" + std::to_string(level));
    json script = {{"steps", json::array({{{"at", kBriefingClosed}, {"click", "Canvas/pnMission/Card/btnClose"}}})}};
    for (const auto& s : steps) script["steps"].push_back(s);
    skyrun_test::write_text(dir + "/script.json", script.dump());
    const auto argv = skyrun_test::LevelRunArgs(level, dir + "/script.json", seconds, dir + "/data", watch, until);
    auto r = skyrun_test::RunAndReadReport(argv);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return {r.status, r.err, std::move(r.report)};
}

const std::string kCause = "Canvas/pnGameOver/Card/Cause";
const std::string kFigures = "Canvas/pnLevelComplete/Card/Figures/";

// --- every cause of a loss ------------------------------------------------------------------

struct Loss {
    const char* name;
    int level;
    std::vector<json> steps;
    double seconds;
    const char* cause;
};

void PrintTo(const Loss& l, std::ostream* os) { *os << l.name; }

const std::string kTooFewRings =
    "Not enough rings: " + std::to_string(kLevel11RingsToWin - 1) + " of " + std::to_string(kLevel11RingsToWin);

class EndScreenLoss : public ::testing::TestWithParam<Loss> {};

TEST_P(EndScreenLoss, TheGameOverPanelNamesTheCause) {
    const Loss& l = GetParam();
    const Outcome r = Play(l.level, l.steps, l.seconds, "Game Over Fun");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(skyrun_test::LoggedAt(r.report, "Game Over Fun"), 0) << r.report["texts"].dump(1);
    EXPECT_EQ(r.Text("Canvas/pnGameOver/Card/LossText"), "Game Over");
    EXPECT_EQ(r.Text(kCause), l.cause) << r.report["texts"].dump(1);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, EndScreenLoss,
    ::testing::Values(
        // Nobody drives on: the countdown runs out 200 s after the briefing closes.
        Loss{"countdown", 9, {}, kBriefingClosed + 205, "Time ran out"},
        // The tank lasts 100 s, whether the aeroplane moves or not.
        Loss{"fuel", 2, {}, 110, "Out of fuel"},
        // Into a radio mast: the explosion fails the level a second later.
        Loss{"aeroplane_obstacle", 7, {Place(2.0, L(7, "Plane"), kLevel7Masts[0])}, 10, "Crashed"},
        Loss{"sea", 4, {Place(2.0, L(4, "Plane"), {0, -1, 1200})}, 10, "Fell in the water"},
        // A tower carries the fail script.
        Loss{"helicopter_tower", 5, {Place(2.0, L(5, "Heli"), {45, 30, 350})}, 10, "Crashed"},
        Loss{"balloon", 11, {Place(2.0, L(11, "Diver"), kLevel11Balloons[0])}, 10, "Hit a balloon"},
        // One ring short at the goal, lost 3 s after arriving.
        Loss{"too_few_rings", 11, Level11FewRings(), 20, kTooFewRings.c_str()},
        // Any other fail of a level.
        Loss{"other", 9, {{{"at", 3.0}, {"call", "GameManager.GameOver"}}}, 10, "Mission failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the figures of a completion ----------------------------------------------------------

TEST(EndScreenComplete, ShowsTheTimeFromTheBriefingThePointsAndTheRingsOfThisPlay) {
    // Level 7 through every ring, both checkpoints and into the landing zone.
    std::vector<json> s = {{{"at", 2.0}, {"scroll", L(7, "Controls/PlaneControls/Throttle")}, {"value", 1}}};
    double t = PlaceAlong(s, 2.5, L(7, "Plane"), kLevel7RingsA);
    t = PlaceAlong(s, t, L(7, "Plane"), kLevel7Checkpoint1);
    t = PlaceAlong(s, t, L(7, "Plane"), kLevel7RingsB);
    t = PlaceAlong(s, t, L(7, "Plane"), kLevel7Checkpoint2);
    s.push_back(Place(t + 0.5, L(7, "Plane"), kLevel7Landing[0]));
    const Outcome r = Play(7, s, 40, "Level Complete", {kFigures + "BestTime"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double done = skyrun_test::LoggedAt(r.report, "Level Complete");
    ASSERT_GE(done, 0);

    const int seconds = static_cast<int>(std::floor(done - kBriefingClosed));
    const int s60 = seconds % 60;
    EXPECT_EQ(r.Text(kFigures + "Time"),
              "Time " + std::to_string(seconds / 60) + (s60 < 10 ? ":0" : ":") + std::to_string(s60));
    // A fresh run starts at 0 points: 10 a ring, and 10 for the landing.
    const int rings = static_cast<int>(kLevel7RingsA.size() + kLevel7RingsB.size());
    EXPECT_EQ(r.Text(kFigures + "Points"), "Points " + std::to_string(10 * rings + 10));
    EXPECT_EQ(r.Text(kFigures + "Rings"), "Rings " + std::to_string(rings) + " of " + std::to_string(rings));
    // A fresh store: this completion is the level's first best.
    EXPECT_TRUE(r.report["objects"][kFigures + "BestTime"]["active"].get<bool>());
    EXPECT_EQ(r.Text(kFigures + "BestTime"), "New best " + r.Text(kFigures + "Time").substr(5));
    EXPECT_EQ(r.Text(kCause), "");
}

TEST(EndScreenComplete, ALevelWithoutRingsShowsNoRingFigure) {
    // Level 9 has no rings and no score: the car, the second car and the truck deliver it
    // (set down in each goal in turn: the end screen is what is tested here, not the drive).
    const Outcome r = Play(9,
                           {Place(2.0, L(9, "Car1"), {60, 0.1, 140}), Place(3.0, L(9, "Car2"), {222, 0.1, 100}),
                            Place(4.5, L(9, "Truck"), {180, 0.15, 322})},
                           60, "Level Complete");
    ASSERT_GE(skyrun_test::LoggedAt(r.report, "Level Complete"), 0);
    EXPECT_EQ(r.Text(kFigures + "Points"), "Points 0");
    EXPECT_EQ(r.Text(kFigures + "Rings"), "");
}

// --- the HUD on the way -------------------------------------------------------------------

TEST(EndScreenHud, Level10NamesEachHandOverAndShowsTheAeroplanesAltitudeOnlyOnceItFlies) {
    const std::vector<json> steps = {Place(3.0, L(10, "Car1"), {0, 0.5, 120}),    // into the first bay
                                     Place(6.0, L(10, "Car2"), {140, 0.5, 120})};  // into the second
    const std::string notice = "Canvas/pnGamePlay/HandOver/Box/Label";
    const std::string altitude = "Canvas/pnGamePlay/FlightReadout/Box/Altitude";
    const struct {
        double at;
        const char* notice;
        bool readout;
    } table[] = {{2.5, "", false}, {4.0, "Take the second car", false}, {5.5, "", false},
                 {7.0, "Take the aeroplane", true}, {9.5, "", true}};
    for (const auto& row : table) {
        const Outcome r = Play(10, steps, row.at, "");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.Text(notice), row.notice) << row.at << " s";
        EXPECT_EQ(!r.Text(altitude).empty(), row.readout) << row.at << " s";
    }
}

}  // namespace
}  // namespace end_screens
