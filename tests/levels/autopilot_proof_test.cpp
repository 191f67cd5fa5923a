// Every level played to the end by the game's own autopilot: the real binary, headless, from
// a fresh store holding the level as the current and the highest unlocked one, with
// `--autopilot --level N` and nothing else: no script, no moved bodies. Each run must end in
// "Level Complete" with the next level unlocked on disk, inside the 200 s countdown (and on
// the fuel there is, where the aeroplane has a gauge), having taken the level's vehicles in
// turn. Each case prints its line of the table:
//   level | vehicles | time from the briefing | left on the clock | fuel left
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "support/process.h"
#include "support/report.h"

namespace {

using nlohmann::json;

constexpr int kLevels = 12;
const char* const kNext = "Canvas/pnLevelComplete/Card/nextButton";

struct Proof {
    int level;
    std::vector<std::string> vehicles;  // the kinds of the legs, in the order taken
    std::string fuel_gauge = {};        // the aeroplane's fuel gauge, where it has one
};

void PrintTo(const Proof& p, std::ostream* os) { *os << "level " << p.level; }

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& k : v) s += (s.empty() ? "" : ", ") + k;
    return s;
}

class AutopilotProof : public ::testing::TestWithParam<Proof> {};

TEST_P(AutopilotProof, CompletesTheLevelAndUnlocksTheNextInsideTheCountdown) {
    const Proof& p = GetParam();
    const std::string dir = skyrun_test::temp_dir("autopilot-proof-" + std::to_string(p.level));
    struct Gone {
        std::string dir;
        ~Gone() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } gone{dir};
    {
        engine::SqlitePrefStore store(engine::default_prefs_path(dir));
        store.set_int("level", p.level);
        store.set_int("levelUnlock", p.level);
        store.flush();
    }
    std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--autopilot", "--level", std::to_string(p.level),
                                     "--data-dir", dir, "--report", "-", "--watch", kNext, "--watch", "Canvas/pnLevelComplete",
                                     "--watch", "Canvas/pnGameOver"};
    if (!std::getenv("SKYRUN_SCENES_DIR")) argv.insert(argv.end(), {"--scenes", SKYRUN_SCENES_DIR});
    if (!p.fuel_gauge.empty()) argv.insert(argv.end(), {"--watch", p.fuel_gauge});
    const auto run = skyrun_test::RunAndReadReport(argv);
    ASSERT_EQ(run.status, 0) << run.err;
    const json& r = run.report;
    const json& pilot = r["autopilot"];
    ASSERT_EQ(r["stopped_by"], "autopilot") << "the level did not end: " << pilot.dump();
    ASSERT_EQ(pilot["result"], "complete") << pilot.dump();
    const double complete = skyrun_test::LoggedAt(r, "Level Complete");
    EXPECT_GT(complete, 0);
    // Lost first, never; a countdown step in the moment after the completion still calls
    // the game over, which then changes nothing.
    const double lost = skyrun_test::LoggedAt(r, "Game Over Fun");
    if (lost >= 0) {
        EXPECT_GE(lost, complete) << "lost before it was complete";
    }
    EXPECT_EQ(r["objects"]["Canvas/pnLevelComplete"]["active"], true);
    EXPECT_EQ(r["objects"]["Canvas/pnGameOver"]["active"], false);

    // The vehicles, in turn: every hand-over was taken up.
    std::vector<std::string> kinds;
    for (const auto& leg : pilot["legs"]) {
        kinds.push_back(leg["kind"]);
        EXPECT_EQ(leg["done"], true) << leg.dump();
    }
    EXPECT_EQ(kinds, p.vehicles);

    // The unlock, in the report and on disk.
    const int next = std::min(p.level + 1, kLevels);
    EXPECT_EQ(r["prefs"]["levelUnlock"], next);
    EXPECT_EQ(skyrun_test::StoredInt(dir, "levelUnlock"), next);
    EXPECT_EQ(skyrun_test::StoredInt(dir, "level"), p.level);
    if (p.level == kLevels) {
        EXPECT_EQ(r["objects"][kNext]["active"], false) << "the last level has no next";
    }

    // Inside the countdown and on the fuel there was.
    // The countdown runs from the briefing's close, as the play clock does.
    const double seconds = pilot["seconds"];
    EXPECT_LT(seconds, 200);
    const double left = 200 - seconds;
    std::string fuel = "-";
    if (!p.fuel_gauge.empty()) {
        const double tank = r["objects"][p.fuel_gauge]["fill"];
        EXPECT_GT(tank, 0) << "the tank ran dry";
        char f[32];
        std::snprintf(f, sizeof f, "%.0f s", tank * 100);  // a full tank lasts 100 s
        fuel = f;
    }
    std::printf("| %2d | %-24s | %6.1f s | %5.1f s | %5s |\n", p.level, Joined(kinds).c_str(), seconds, left,
                fuel.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    AllLevels, AutopilotProof,
    ::testing::Values(Proof{1, {"aeroplane"}}, Proof{2, {"aeroplane"}, "Levels/Level02/Controls/FuelGauge/Fill"},
                      Proof{3, {"aeroplane"}}, Proof{4, {"aeroplane"}}, Proof{5, {"helicopter"}},
                      Proof{6, {"aeroplane"}}, Proof{7, {"aeroplane"}}, Proof{8, {"aeroplane"}},
                      Proof{9, {"car", "car", "truck"}},
                      Proof{10, {"car", "car", "aeroplane"}, "Levels/Level10/Controls/Fuel/Bar"},
                      Proof{11, {"diver"}}, Proof{12, {"car"}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
