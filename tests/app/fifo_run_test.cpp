// A FIFO where the game expects a file, wherever a run meets one: it is answered at once with
// its kind named, and the run never hangs on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levels/script_steps.h"
#include "support/fifo.h"
#include "support/process.h"

namespace {

using nlohmann::json;
using skyrun_test::Fifo;
using skyrun_test::TempDir;
using skyrun_test::write_text;

// Far more than any of these runs takes, even under the sanitizers: reaching it is a hang.
constexpr int kBoundMs = 60000;

const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/runner";

TEST(FifoRun, AFifoForAScriptAnIncludeOrAReplayIsRefusedNamingIt) {
    TempDir dir("fifo-run");
    // The best run's FIFO in a data folder of its own: every other case's start sets aside what
    // is not a level's best run in its data folder.
    std::filesystem::create_directories(dir.path + "/best/best_runs");
    std::filesystem::create_directories(dir.path + "/scenes");
    write_text(dir.path + "/scenes/build.json", R"({"scenes": ["Start"]})");
    write_text(dir.path + "/scenes/Start.json", R"({"objects": [{"include": "part.json"}]})");
    Fifo script(dir.path + "/script.json");
    Fifo part(dir.path + "/scenes/part.json");
    Fifo replay(dir.path + "/run.skyrun-run");
    Fifo best(dir.path + "/best/best_runs/level_03.skyrun-run");
    const std::vector<std::string> head = {SKYRUN_BINARY, "--headless", "--data-dir", dir.path + "/data", "--seconds", "0.1"};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string fault;
    } cases[] = {
        {"--script", {"--scenes", kScenes, "--script", script.path}, script.path + ": a FIFO (named pipe) that gave nothing"},
        {"an include", {"--scenes", dir.path + "/scenes"}, "part.json: at /: a FIFO (named pipe) that gave nothing"},
        {"--replay", {"--scenes", kScenes, "--replay", replay.path},
         replay.path + ": a FIFO (named pipe) that gave nothing at byte 0"},
        {"best:N", {"--scenes", kScenes, "--data-dir", dir.path + "/best", "--replay", "best:3"}, best.path + ": a FIFO (named pipe) that gave nothing at byte 0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = head;
        if (std::find(c.args.begin(), c.args.end(), "--replay") != c.args.end()) argv.resize(4);  // a replay takes no --seconds
        if (std::find(c.args.begin(), c.args.end(), "--data-dir") != c.args.end())
            argv.erase(argv.begin() + 2, argv.begin() + 4);  // the case's own data folder
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        bool hung = false;
        const auto r = skyrun_test::run_process_within(argv, kBoundMs, hung);
        EXPECT_FALSE(hung) << c.name;
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(FifoRun, AFifoPlantedWhereTheBestRunIsWrittenDoesNotHoldTheLevelsEnd) {
    using namespace level_steps;
    TempDir dir("fifo-best");
    std::filesystem::create_directories(dir.path + "/data/best_runs");
    Fifo planted(dir.path + "/data/best_runs/level_09.skyrun-run.new");
    // Level 9 delivered by setting each vehicle down in its goal.
    write_text(dir.path + "/script.json",
               json{{"steps", json::array({{{"at", 1.5}, {"click", "Canvas/pnMission/Card/btnClose"}},
                                           Place(3.5, L(9, "Car1"), {60, 0.1, 140}),
                                           Place(4.5, L(9, "Car2"), {222, 0.1, 100}),
                                           Place(6.0, L(9, "Truck"), {180, 0.15, 322})})}}
                   .dump());
    bool hung = false;
    const auto r = skyrun_test::run_process_within(
        {SKYRUN_BINARY, "--headless", "--scenes", SKYRUN_SCENES_DIR, "--data-dir", dir.path + "/data", "--level", "9",
         "--script", dir.path + "/script.json", "--seconds", "20", "--until-log", "Level Complete", "--report", "-"},
        kBoundMs, hung);
    EXPECT_FALSE(hung);
    EXPECT_EQ(r.status, 0) << r.err;
    const json report = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    EXPECT_EQ(report["stopped_by"], "until-log");
    // The best time stands; its run, had the FIFO still been there, is a line naming it.
    int lines = 0;
    for (const auto& l : report["log"])
        if (l["text"].get<std::string>().rfind("best run of level 9 not kept", 0) == 0) {
            ++lines;
            EXPECT_NE(l["text"].get<std::string>().find("a FIFO (named pipe), not a file"), std::string::npos) << l["text"];
        }
    EXPECT_EQ(lines, std::filesystem::exists(planted.path) ? 1 : 0);
}

}  // namespace
