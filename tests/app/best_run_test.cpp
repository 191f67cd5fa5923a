// A level's best run is kept as its recording in the data folder, replaced only when beaten,
// and `--replay best:N` plays it again exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/best_runs.h"

#include "levels/script_steps.h"
#include "support/process.h"
#include "support/report.h"

namespace best_run {
namespace {

using nlohmann::json;
using namespace level_steps;

// Level 9 delivered by setting each vehicle down in its goal, `after` seconds after the
// briefing closes at 1.5 s.
std::string Level9Script(double after) {
    // With `after` at 2.0 the three vehicles are set down at 3.5, 4.5 and 6 s; with 0.5, at 2, 3
    // and 4.5 s. The gaps between them stay the same, so `after` alone makes one run slower or
    // quicker than another.
    const double t = 1.5 + after;
    return json{{"steps", json::array({{{"at", 1.5}, {"click", "Canvas/pnMission/Card/btnClose"}},
                                        Place(t, L(9, "Car1"), {60, 0.1, 140}),
                                        Place(t + 1, L(9, "Car2"), {222, 0.1, 100}),
                                        Place(t + 2.5, L(9, "Truck"), {180, 0.15, 322})})}}
        .dump();
}

// Each call overwrites the script but keeps the same data folder, so a later run meets the best
// run an earlier one left there.
skyrun_test::ReportRun Play(const skyrun_test::TempDir& dir, double after) {
    skyrun_test::write_text(dir.path + "/script.json", Level9Script(after));
    return skyrun_test::RunAndReadReport(
        skyrun_test::LevelRunArgs(9, dir.path + "/script.json", 20, dir.path + "/data", {}, "Level Complete"));
}

// It has to name the data folder Play used, because "best:N" is looked up under it.
skyrun_test::ReportRun Replay(const skyrun_test::TempDir& dir, const std::string& which) {
    return skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--replay", which, "--data-dir",
                                          dir.path + "/data", "--scenes", SKYRUN_SCENES_DIR, "--report", "-"});
}

// Gives the frame of the first log line whose text matches exactly, or -1 when there is none.
int FrameOf(const json& report, const std::string& text) {
    for (const auto& l : report["log"])
        if (l["text"] == text) return l["frame"].get<int>();
    return -1;
}

TEST(BestRun, TheBestRunIsKeptReplacedOnlyWhenBeatenAndReplaysExactly) {
    skyrun_test::TempDir dir("best-run");
    const std::string kept = dir.path + "/data/best_runs/level_09.skyrun-run";

    const auto first = Play(dir, 2.0);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string first_run = skyrun_test::read_text(kept);
    ASSERT_FALSE(first_run.empty()) << "no best run kept";

    // Slower: the best run stays the first one.
    const auto slower = Play(dir, 4.0);
    ASSERT_EQ(slower.status, 0) << slower.err;
    EXPECT_EQ(skyrun_test::read_text(kept), first_run);

    // Quicker: it takes the file.
    const auto quicker = Play(dir, 0.5);
    ASSERT_EQ(quicker.status, 0) << quicker.err;
    EXPECT_NE(skyrun_test::read_text(kept), first_run);

    const auto replay = Replay(dir, "best:9");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.report["replay"]["result"], "as recorded");
    // The run names the best it set: the start-up check compares it with the store's.
    const json& best = quicker.report["bests"]["9"];
    ASSERT_TRUE(best.is_object()) << quicker.report.dump();
    EXPECT_EQ(replay.report["stopped_by"],
              skyrun::best_run_label(9, {best["time"].get<double>(), best["points"].get<int>()}));
    EXPECT_FALSE(std::filesystem::exists(kept + ".new"));
    ASSERT_GE(FrameOf(quicker.report, "Level Complete"), 0);
    EXPECT_EQ(FrameOf(replay.report, "Level Complete"), FrameOf(quicker.report, "Level Complete"));
    EXPECT_EQ(replay.report["bests"]["9"], quicker.report["bests"]["9"]);
}

TEST(BestRun, ALevelWithoutABestRunIsRefusedNamingTheFile) {
    skyrun_test::TempDir dir("best-run-none");
    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--replay", "best:3", "--data-dir",
                                             dir.path + "/data", "--scenes", SKYRUN_SCENES_DIR});
    // The fresh data folder holds no best runs, so the name cannot be resolved and the message has
    // to give the file that was looked for.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("best_runs/level_03.skyrun-run"), std::string::npos) << r.err;
}

// best:N names one of the game's twelve levels and nothing else: no file of that name in the
// working folder is read in its place, and a file kept as another level's best is refused.
TEST(BestRun, OnlyALevelsOwnBestRunPlaysForBestN) {
    skyrun_test::TempDir dir("best-run-names");
    ASSERT_EQ(Play(dir, 2.0).status, 0);
    const std::string kept = skyrun_test::read_text(dir.path + "/data/best_runs/level_09.skyrun-run");
    ASSERT_FALSE(kept.empty());
    for (const char* name : {"best:0", "best:13", "best:999", "best:", "best:x"}) {
        // A whole recording under that very name where the game starts.
        skyrun_test::write_text(dir.path + "/" + name, kept);
        const auto r = skyrun_test::run_process({"/usr/bin/env", "-C", dir.path, SKYRUN_BINARY, "--headless",
                                                 "--replay", name, "--data-dir", dir.path + "/data", "--scenes",
                                                 SKYRUN_SCENES_DIR, "--report", dir.path + "/r.json"});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find(std::string("--replay ") + name + ": best:N takes a level from 1 to 12"), std::string::npos)
            << name << ": " << r.err;
        EXPECT_TRUE(skyrun_test::read_text(dir.path + "/r.json").empty()) << name << ": nothing ran";
    }
    // Level 9's run copied in as level 3's.
    skyrun_test::write_text(dir.path + "/data/best_runs/level_03.skyrun-run", kept);
    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--replay", "best:3", "--data-dir",
                                             dir.path + "/data", "--scenes", SKYRUN_SCENES_DIR});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("level_03.skyrun-run: not the best run of level 3 (it says \"best of level 9"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace best_run
