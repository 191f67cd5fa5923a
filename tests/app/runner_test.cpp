/*
 * Checks scripted runs at two levels. The RunnerScript tests call parse_script in-process and look
 * at the steps or the error text it gives back. The RunnerProcess tests start the built binary
 * headless through run() and judge it from outside, by exit status, stderr and the JSON report,
 * which arrives in a file or on stdout. The statuses pinned here are 0 for a finished run, 2 for a
 * script or scene that is refused, and 3 for an awaited log line that did not come.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "support/engine_fixture.h"
#include "support/process.h"

using nlohmann::json;
using skyrun_test::read_text;
using skyrun_test::run_process;
using skyrun_test::temp_dir;
using skyrun_test::write_text;

namespace {

const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/runner";

// One refused script: `name` labels a failing case in the test output, `text` is the script
// itself, and `fault` is a piece of the error message that must appear somewhere in it.
struct BadScript {
    const char* name;
    const char* text;
    const char* fault;
};

TEST(RunnerScript, RefusesScriptsThatCannotBeRun) {
    // The object paths the parser may accept. Canvas and Box are listed so that the cases using
    // them fail for their own fault, while Canvas/Nope is refused for being absent.
    const std::vector<std::string> paths = {"Canvas", "Canvas/Throttle", "Box"};
    const BadScript cases[] = {
        {"malformed", R"({"steps": [)", "malformed JSON"},
        {"no steps", R"({"moves": []})", "{\"steps\": [...]}"},
        {"no time", R"({"steps": [{"click": "Canvas"}]})", "needs \"at\""},
        {"two actions", R"({"steps": [{"at": 1, "click": "Canvas", "hold": "Fire1"}]})", "exactly one action"},
        {"unknown object", R"({"steps": [{"at": 1, "click": "Canvas/Nope"}]})", "no object \"Canvas/Nope\""},
        {"unknown type", R"({"steps": [{"at": 1, "call": "Nobody.run"}]})", "no component type \"Nobody\""},
        {"unknown op", R"({"steps": [{"at": 1, "call": "Button.explode"}]})", "no operation \"explode\""},
        {"call syntax", R"({"steps": [{"at": 1, "call": "Button"}]})", "\"Type.operation\""},
        {"unknown key", R"({"steps": [{"at": 1, "key": "Alpha77"}]})", "no key named \"Alpha77\""},
        {"axis value", R"({"steps": [{"at": 1, "axis": "Vertical"}]})", "needs \"value\""},
        {"place position", R"({"steps": [{"at": 1, "place": "Box", "position": [1, 2]}]})", "needs \"position\""},
        {"stray key", R"({"steps": [{"at": 1, "hold": "Fire1", "value": 3}]})", "unknown key \"value\""},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so an error left by one script cannot satisfy the check of the
        // next.
        std::vector<skyrun::ScriptStep> steps;
        std::string err;
        EXPECT_FALSE(skyrun::parse_script(c.text, "s.json", steps, err, &paths)) << c.name;
        // rfind with position 0 can match only at the very start, so this asks that the message
        // begin with the file name passed in.
        EXPECT_EQ(err.rfind("s.json: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << c.name << ": " << err;
    }
}

TEST(RunnerScript, ReadsEveryActionInTimeOrder) {
    std::vector<skyrun::ScriptStep> steps;
    std::string err;
    // Times are given as 3, 1, 2, 1 and must come out as 1, 1, 2, 3. The two steps at 1 keep their
    // written order, Axis before Hold. No path list is passed here, and "Box" is accepted without
    // one.
    ASSERT_TRUE(skyrun::parse_script(R"({"steps": [
        {"at": 3, "key": "Alpha7"}, {"at": 1, "axis": "Vertical", "value": 0.5},
        {"at": 2, "place": "Box", "position": [1, 2, 3], "rotation": [0, 90, 0]},
        {"at": 1, "hold": "Fire1"}]})", "s.json", steps, err)) << err;
    // Fatal on purpose: the lines below index up to steps[3].
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, skyrun::ScriptStep::Kind::Axis);  // stable among equal times
    EXPECT_EQ(steps[1].kind, skyrun::ScriptStep::Kind::Hold);
    EXPECT_EQ(steps[2].kind, skyrun::ScriptStep::Kind::Place);
    EXPECT_FLOAT_EQ(steps[2].position.z, 3.0f);
    EXPECT_EQ(steps[3].kind, skyrun::ScriptStep::Kind::Key);
}

class RunnerProcess : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this is set afresh per test, while
    // several run() calls inside one test share the same data directory.
    std::string dir = temp_dir("runner");
    skyrun_test::ProcessResult run(std::vector<std::string> extra) {
        std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scenes", kScenes, "--data-dir", dir + "/data"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run_process(argv);
    }
};

TEST_F(RunnerProcess, RunsAScriptAndReportsAsSpecified) {
    write_text(dir + "/s.json", R"({"steps": [
        {"at": 0.5, "place": "Box", "position": [0, 50, 0]},
        {"at": 0.5, "scroll": "Canvas/Throttle", "value": 0.75}]})");
    auto r = run({"--script", dir + "/s.json", "--seconds", "2", "--watch", "Canvas/Hidden", "--watch", "Box",
                  "--report", dir + "/report.json"});
    // Stops here on failure, since json::parse throws on an empty or broken report.
    ASSERT_EQ(r.status, 0) << r.err;
    json rep = json::parse(read_text(dir + "/report.json"));
    EXPECT_EQ(rep["scene"], "Start");
    // Two seconds at 60 frames a second.
    EXPECT_EQ(rep["frames"], 120);
    EXPECT_NEAR(rep["run_time"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(rep["game_time"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(rep["time_scale"], 1.0);
    // Both --watch options must show up in the report, each under the path it was given.
    EXPECT_EQ(rep["objects"]["Canvas/Hidden"]["active"], false);
    EXPECT_EQ(rep["objects"]["Box"]["active"], true);
    EXPECT_TRUE(rep["log"].is_array());
    EXPECT_TRUE(rep["prefs"].is_object());
}

TEST_F(RunnerProcess, LevelOptionStoresTheLevelAndStartsAtGamePlay) {
    auto r = run({"--level", "4", "--seconds", "0.5", "--report", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of stdout is parsed, so with "--report -" the binary may print nothing there but
    // the report.
    json rep = json::parse(r.out);
    EXPECT_EQ(rep["scene"], "GamePlay");
    EXPECT_EQ(rep["prefs"]["level"], 4);
    // The store on disk has it too: a second run sees it without --level.
    auto again = run({"--scene", "GamePlay", "--seconds", "0.1"});
    // This run names no --report, yet its report is read from stdout below. It finds level 4
    // because run() passes the same --data-dir again.
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(json::parse(again.out)["prefs"]["level"], 4);
}

TEST_F(RunnerProcess, BadScriptsAndScenesExitNonZeroAndRunNothing) {
    write_text(dir + "/bad.json", R"({"steps": [{"at": 1, "click": "Canvas/Missing"}]})");
    auto r = run({"--script", dir + "/bad.json", "--report", dir + "/report.json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no object \"Canvas/Missing\""), std::string::npos) << r.err;
    EXPECT_TRUE(read_text(dir + "/report.json").empty()) << "nothing ran, so nothing was reported";

    auto missing = run({"--script", dir + "/none.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot be read"), std::string::npos) << missing.err;

    // run() fixes --scenes to the fixtures, so the broken scene gets a folder of its own and the
    // binary is started directly.
    const std::string scenes = temp_dir("badscenes");
    write_text(scenes + "/build.json", R"({"scenes": ["Start"]})");
    write_text(scenes + "/Start.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
    auto bad_scene = run_process({SKYRUN_BINARY, "--headless", "--scenes", scenes, "--data-dir", dir + "/d2"});
    EXPECT_EQ(bad_scene.status, 2);
    // The message must give the file and the place in it: first object, first component, its type.
    EXPECT_NE(bad_scene.err.find("Start.json: at /objects/0/components/0/type"), std::string::npos) << bad_scene.err;
    EXPECT_TRUE(bad_scene.out.empty());
}

// The 0.2 seconds run out before the text is logged. Unlike a refused script, the run did take
// place, so a report is still written and says what stopped it.
TEST_F(RunnerProcess, UntilLogThatNeverComesExitsThree) {
    auto r = run({"--seconds", "0.2", "--until-log", "never said"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(json::parse(r.out)["stopped_by"], "seconds");
}

}  // namespace
