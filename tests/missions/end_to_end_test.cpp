// Every kind of level of the fixture gameplay scene played through the headless runner:
// completed by moving its vehicle through its triggers in order, and failed through its
// own failure or the countdown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/report.h"

namespace missions_test {
namespace {

using skyrun_test::LoggedAt;
using skyrun_test::StoredInt;

using nlohmann::json;

const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/gameplay";
// Second of the run at which the script clicks the briefing away. Steps of a play have to come
// later, the earliest here being 2.0, and the countdown is measured from this moment.
constexpr double kBriefingClosed = 1.5;

// A step that puts an object of the level at a point (the runner's "place").
json Place(double at, const std::string& path, std::vector<float> position) {
    // Each inner pair starts with a string, so the braces build a JSON object. The position is a
    // list of x, y and z.
    return {{"at", at}, {"place", path}, {"position", position}};
}

// One scripted run of a level. The name also becomes part of the data directory and of the test's
// name, so it's limited to letters, digits and underscores; seconds is the length handed to the
// runner.
struct Play {
    const char* name;
    int level;
    std::vector<json> steps;  // after the briefing is closed
    double seconds;
};

// What a run leaves behind. The status stays -1 until the runner's own exit status replaces it,
// and err is kept to explain a failed assertion.
struct RunResult {
    json report;
    std::string data_dir;
    std::string err;
    int status = -1;
};

// The level stored as both current and highest unlocked, then one headless run.
RunResult RunLevel(const Play& p, const std::string& until_log = "") {
    RunResult r;
    r.data_dir = skyrun_test::temp_dir(std::string("e2e-") + p.name);
    {
        // The inner block destroys the store before the runner starts, so the test no longer holds
        // the preferences when the other process uses them.
        engine::SqlitePrefStore store(engine::default_prefs_path(r.data_dir));
        store.set_int("level", p.level);
        store.set_int("levelUnlock", p.level);
        store.flush();
    }
    // The click that closes the briefing comes first, and the play's own steps are appended after
    // it in their given order.
    json script = {{"steps", json::array({{{"at", kBriefingClosed}, {"click", "Canvas/pnMission/btnClose"}}})}};
    for (const auto& s : p.steps) script["steps"].push_back(s);
    const std::string script_path = r.data_dir + "/script.json";
    skyrun_test::write_text(script_path, script.dump());
    // Both result panels are watched because the tests look them up under "objects" in the report.
    std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scenes", kScenes, "--scene", "GamePlay",
                                     "--script", script_path, "--seconds", std::to_string(p.seconds),
                                     "--data-dir", r.data_dir, "--report", "-",
                                     "--watch", "Canvas/pnLevelComplete", "--watch", "Canvas/pnGameOver"};
    // Winning runs pass the completion line here. Runs that expect a failure leave the text empty,
    // and the option is then left out altogether.
    if (!until_log.empty()) {
        argv.push_back("--until-log");
        argv.push_back(until_log);
    }
    auto run = skyrun_test::RunAndReadReport(argv);
    r.status = run.status;
    r.err = run.err;
    r.report = std::move(run.report);
    return r;
}

// Builds the scene path of an object in a level: L(5, "Car1") gives "Levels/Level5/Car1".
std::string L(int n, const std::string& path) { return "Levels/Level" + std::to_string(n) + "/" + path; }

// One winning play per level, in level order. Wins()[1] and Wins()[4] are picked by position
// further down as the diver and the truck, so an insertion or a reordering changes what those
// checks run.
const std::vector<Play>& Wins() {
    static const std::vector<Play> plays = {
        {"landing", 1,
         {Place(2.0, L(1, "Plane"), {0, 20, 100}), Place(2.5, L(1, "Plane"), {0, 20, 200}),
          Place(3.0, L(1, "Plane"), {0, 0, 300})},
         12},
        {"diver", 2,
         {Place(2.0, L(2, "Diver"), {0, -10, 50}), Place(2.3, L(2, "Diver"), {0, -10, 0}),
          Place(2.6, L(2, "Diver"), {0, -10, 100}), Place(3.0, L(2, "Diver"), {0, -10, 200})},
         10},
        {"city", 3, {Place(2.0, L(3, "Car"), {0, 0, 150})}, 10},
        {"yacht", 4, {Place(2.0, L(4, "Plane"), {0, 0, 300})}, 10},
        {"truck", 5,
         {Place(2.0, L(5, "Car1"), {0, 0, 100}), Place(3.0, L(5, "Car2"), {30, 0, 100}),
          Place(4.5, L(5, "Truck"), {60, 0, 150}), Place(5.0, L(5, "Truck"), {60, 0, 250})},
         12},
        {"car_to_aeroplane", 6,
         {Place(2.0, L(6, "Car1"), {0, 0, 100}), Place(3.0, L(6, "Car2"), {30, 0, 100}),
          Place(4.0, L(6, "Plane"), {0, 0, 400})},
         16},
        {"checkpoints_100", 7,
         {Place(2.0, L(7, "Plane"), {0, 20, 100}), Place(2.5, L(7, "Plane"), {0, 20, 200}),
          Place(3.0, L(7, "Plane"), {0, 20, 300}), Place(3.5, L(7, "Plane"), {0, 0, 400})},
         15},
        {"checkpoints_200", 8,
         {Place(2.0, L(8, "Plane"), {0, 20, 100}), Place(2.5, L(8, "Plane"), {0, 20, 200}),
          Place(3.0, L(8, "Plane"), {0, 20, 300}), Place(3.5, L(8, "Plane"), {0, 0, 400})},
         15},
    };
    return plays;
}

class EndToEndWin : public ::testing::TestWithParam<Play> {};

TEST_P(EndToEndWin, EachKindOfLevelIsCompleted) {
    const Play& p = GetParam();
    RunResult r = RunLevel(p, "Level Complete");
    ASSERT_EQ(r.status, 0) << r.err;
    // These tests read a negative time as a line that was not logged, and zero or more as one that
    // was.
    EXPECT_GE(LoggedAt(r.report, "Level Complete"), 0) << r.report.dump(1);
    EXPECT_LT(LoggedAt(r.report, "Game Over Fun"), 0);
    // Looking up a missing key in a non-const json yields null, which differs from true, so an
    // unreported panel fails the check.
    EXPECT_EQ(r.report["objects"]["Canvas/pnLevelComplete"]["active"], true);
    // A win unlocks the following level, capped at the last: level 1 gives 2, level 7 gives 8, and
    // level 8 stays at 8.
    const int next = p.level < 8 ? p.level + 1 : 8;
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], next);
    EXPECT_EQ(StoredInt(r.data_dir, "levelUnlock"), next);  // flushed to the device store
    // Completing moves only the unlock mark; the current level keeps the value stored before the
    // run.
    EXPECT_EQ(StoredInt(r.data_dir, "level"), p.level);
}

INSTANTIATE_TEST_SUITE_P(Fixture, EndToEndWin, ::testing::ValuesIn(Wins()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndToEnd, TheRunsShowTheirGoalsOnTheWay) {
    // The truck run's front volume and the diver's rings write their lines as they go.
    RunResult truck = RunLevel(Wins()[4], "Level Complete");
    // Each entry lands at the first physics step after its placement.
    EXPECT_NEAR(LoggedAt(truck.report, "PlayerEntertfront"), 4.5, 0.05);
    // The truck's last two placements are at 4.5 and 5.0 s, which is where both expected times
    // come from.
    EXPECT_NEAR(LoggedAt(truck.report, "PlayerEnterDownFrnt"), 5.0, 0.05);
    const double arrived = LoggedAt(truck.report, "player collides");
    // Measured from the arrival line instead of the start of the run, so the check covers just the
    // three-second countdown of the destination.
    EXPECT_NEAR(LoggedAt(truck.report, "Level Complete") - arrived, 3.0, 0.05);
    RunResult diver = RunLevel(Wins()[1], "Level Complete");
    EXPECT_NEAR(LoggedAt(diver.report, "Rings=1"), 2.0, 0.05);
    EXPECT_NEAR(LoggedAt(diver.report, "Rings=2"), 2.6, 0.05);
    // The diver is put at the goal at 3.0 s and the verdict follows three seconds later, hence
    // 6.0. The stop at z 0 between the rings takes it out of the first one.
    EXPECT_NEAR(LoggedAt(diver.report, "Level Complete"), 6.0, 0.1);
}

// Own failures: the diver's balloon and too few rings; the gated checkpoint refusing
// leaves only the countdown.
TEST(EndToEnd, TheDiverFailsAtABalloon) {
    RunResult r = RunLevel({"balloon", 2, {Place(2.0, L(2, "Diver"), {50, -10, 50})}, 5});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(LoggedAt(r.report, "Game Over Fun"), 2.0, 0.1);
    EXPECT_EQ(r.report["objects"]["Canvas/pnGameOver"]["active"], true);
    // A loss unlocks nothing: the mark stays at the level that was played.
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], 2);
}

TEST(EndToEnd, TheDiverFailsWithTooFewRings) {
    // One ring on the way, where the winning play collects two. The goal is reached at 2.5 s and
    // its verdict takes three more, so the failure is due at 5.5 s, well inside the 8 s run.
    RunResult r = RunLevel({"few_rings", 2,
                      {Place(2.0, L(2, "Diver"), {0, -10, 50}), Place(2.5, L(2, "Diver"), {0, -10, 200})}, 8});
    EXPECT_NEAR(LoggedAt(r.report, "Game Over Fun"), 5.5, 0.1);
    EXPECT_LT(LoggedAt(r.report, "Level Complete"), 0);
}

struct Timeout {
    const char* name;
    int level;
    std::vector<json> steps;
};

class EndToEndCountdown : public ::testing::TestWithParam<Timeout> {};

TEST_P(EndToEndCountdown, TheCountdownRunsOutAbout201SecondsAfterTheBriefingCloses) {
    const Timeout& t = GetParam();
    // The failure is due at about 1.5 + 201 = 202.5 s, so a 210 s run leaves room beyond the
    // one-second tolerance.
    RunResult r = RunLevel({t.name, t.level, t.steps, 210});
    ASSERT_EQ(r.status, 0) << r.err;
    const double failed = LoggedAt(r.report, "Game Over Fun");
    // Stops here when the line is absent, since the subtraction below would mean nothing; the
    // dumped report is cut to 4000 characters to keep the message readable.
    ASSERT_GE(failed, 0) << r.report.dump(1).substr(0, 4000);
    EXPECT_NEAR(failed - kBriefingClosed, 201, 1.0);
    EXPECT_EQ(r.report["objects"]["Canvas/pnGameOver"]["active"], true);
    EXPECT_LT(LoggedAt(r.report, "Level Complete"), 0);
    EXPECT_EQ(r.report["prefs"]["levelUnlock"], t.level);
}

// The truck and car_to_aeroplane cases make the first move of their winning plays and then stop,
// which shows that partial progress doesn't hold off the countdown.
INSTANTIATE_TEST_SUITE_P(
    Fixture, EndToEndCountdown,
    ::testing::Values(
        Timeout{"landing", 1, {}}, Timeout{"city", 3, {}}, Timeout{"yacht", 4, {}},
        Timeout{"truck", 5, {Place(2.0, L(5, "Car1"), {0, 0, 100})}},
        Timeout{"car_to_aeroplane", 6, {Place(2.0, L(6, "Car1"), {0, 0, 100})}},
        // Straight to the gate with no points: refused, the landing never opens.
        Timeout{"checkpoint_refused", 7,
                {Place(2.0, L(7, "Plane"), {0, 20, 200}), Place(2.5, L(7, "Plane"), {0, 20, 300}),
                 Place(3.0, L(7, "Plane"), {0, 0, 400})}},
        Timeout{"checkpoint_refused_200", 8,
                {Place(2.0, L(8, "Plane"), {0, 20, 200}), Place(2.5, L(8, "Plane"), {0, 20, 300})}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace missions_test
