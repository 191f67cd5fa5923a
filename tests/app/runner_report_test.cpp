// Key steps through the player's devices, and what the report tells of watched objects and
// of the texts on screen, run on the skyrun executable; and the report's log, written in-process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "support/process.h"

using nlohmann::json;
using skyrun_test::read_text;
using skyrun_test::run_process;
using skyrun_test::temp_dir;
using skyrun_test::write_text;

namespace {

// One scene, "Watch": a body drifting at 5 m/s, a menu with a slider, and texts that are and
// are not on screen.
const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/runner/report";

class RunnerReport : public ::testing::Test {
protected:
    std::string dir = temp_dir("runner_report");
    ~RunnerReport() override { std::filesystem::remove_all(dir); }
    skyrun_test::ProcessResult run(const std::string& script, std::vector<std::string> extra) {
        write_text(dir + "/s.json", script);
        std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scenes", kScenes, "--data-dir",
                                         dir + "/data", "--script", dir + "/s.json"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run_process(argv);
    }
};

struct BadKeyStep {
    const char* step;
    const char* fault;
};

TEST_F(RunnerReport, RefusesKeyStepsItCannotPress) {
    const BadKeyStep cases[] = {
        {R"({"at": 1, "down": "Lfet"})", "no keyboard key named \"Lfet\""},
        {R"({"at": 1, "up": "Alpha7"})", "no keyboard key named \"Alpha7\""},  // a key code, not a key
        {R"({"at": 1, "down": ""})", "\"down\" names a target as a string"},
        {R"({"at": 1, "up": 32})", "\"up\" names a target as a string"},
        {R"({"at": 1, "down": "W", "value": 1})", "unknown key \"value\""},
        {R"({"at": 1, "down": "W", "up": "W"})", "exactly one action"},
    };
    for (const auto& c : cases) {
        // The bad step comes second, so the message has to say which one it is.
        auto r = run(std::string(R"({"steps": [{"at": 0.5, "down": "Space"}, )") + c.step + "]}",
                     {"--seconds", "1", "--report", dir + "/report.json"});
        EXPECT_EQ(r.status, 2) << c.step;
        EXPECT_NE(r.err.find("s.json: step 1: "), std::string::npos) << c.step << ": " << r.err;
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.step << ": " << r.err;
        EXPECT_TRUE(read_text(dir + "/report.json").empty()) << c.step << ": nothing ran, so nothing was reported";
    }
}

// hold, release and axis name the game's virtual buttons and axes; a name nothing reads is
// refused before the run, as a key that does not exist is.
TEST_F(RunnerReport, RefusesVirtualButtonsAndAxesThatDoNotExist) {
    const BadKeyStep cases[] = {
        {R"({"at": 1, "hold": "Fier1"})", "no virtual button named \"Fier1\""},
        {R"({"at": 1, "release": "Jump"})", "no virtual button named \"Jump\""},
        {R"({"at": 1, "hold": "space"})", "no virtual button named \"space\""},  // buttons keep their spelling
        {R"({"at": 1, "axis": "Vertcal", "value": 1})", "no virtual axis named \"Vertcal\""},
        {R"({"at": 1, "axis": "leftx", "value": 1})", "no virtual axis named \"leftx\""},  // a pad's, not the game's
    };
    for (const auto& c : cases) {
        auto r = run(std::string(R"({"steps": [{"at": 0.5, "down": "Space"}, )") + c.step + "]}",
                     {"--seconds", "1", "--report", dir + "/report.json"});
        EXPECT_EQ(r.status, 2) << c.step;
        EXPECT_NE(r.err.find("s.json: step 1: "), std::string::npos) << c.step << ": " << r.err;
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.step << ": " << r.err;
        EXPECT_TRUE(read_text(dir + "/report.json").empty()) << c.step;
    }
    for (const char* step : {R"({"at": 0.5, "hold": "Fire1"})", R"({"at": 0.5, "release": "Space"})",
                             R"({"at": 0.5, "hold": "Alpha7"})", R"({"at": 0.5, "axis": "Mouse X", "value": 1})"}) {
        auto r = run(std::string(R"({"steps": [)") + step + "]}", {"--seconds", "1", "--report", dir + "/report.json"});
        EXPECT_EQ(r.status, 0) << step << ": " << r.err;
    }
}

TEST(RunnerKeySteps, TakeKeysAsSettingsSpellsThem) {
    std::vector<skyrun::ScriptStep> steps;
    std::string err;
    ASSERT_TRUE(skyrun::parse_script(R"({"steps": [{"at": 2, "up": "left ctrl"}, {"at": 1, "down": "LEFT CTRL"}]})",
                                     "s.json", steps, err))
        << err;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, skyrun::ScriptStep::Kind::KeyDown);
    EXPECT_EQ(steps[0].target, "Left Ctrl");
    EXPECT_EQ(steps[1].kind, skyrun::ScriptStep::Kind::KeyUp);
    EXPECT_EQ(steps[1].target, "Left Ctrl");
}

TEST_F(RunnerReport, KeysWorkTheFocusedSliderAndTheReportShowsItsValue) {
    // Right moves the focused slider a twentieth of its 0..10 range. The second press needs
    // the key let go in between, and the last one, in the run's final frame, must be felt in
    // that same frame.
    auto r = run(R"({"steps": [{"at": 0.5, "down": "Right"}, {"at": 0.6, "up": "Right"},
                               {"at": 2, "down": "Right"}]})",
                 {"--seconds", "2", "--watch", "Canvas/Menu/Volume", "--report", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json rep = json::parse(r.out);
    EXPECT_EQ(rep["frames"], 120);
    EXPECT_EQ(rep["objects"]["Canvas/Menu/Volume"], json({{"active", true}, {"value", 6.0}}));
}

TEST_F(RunnerReport, WatchedObjectsReportWhereTheyAreAndHowFastTheyGo) {
    auto r = run(R"({"steps": [{"at": 1, "place": "Still", "position": [1, 2, 3], "rotation": [10, 20, 30]}]})",
                 {"--seconds", "2", "--watch", "Body", "--watch", "Body/Rider", "--watch", "Still", "--watch",
                  "Parked", "--watch", "Canvas/Menu/Title", "--watch", "Canvas/Nowhere", "--report", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json objects = json::parse(r.out)["objects"];
    auto near = [](const json& got, std::vector<double> want, double tol, const std::string& what) {
        ASSERT_TRUE(got.is_array() && got.size() == want.size()) << what << ": " << got;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i].get<double>(), want[i], tol) << what << "[" << i << "]";
    };
    // Two seconds at (3, 0, 4) m/s from (0, 10, 0), still facing where it was turned.
    const json& body = objects["Body"];
    EXPECT_EQ(body["active"], true);
    near(body["position"], {6, 10, 8}, 0.05, "Body position");
    near(body["rotation"], {0, 90, 0}, 0.01, "Body rotation");
    EXPECT_NEAR(body["speed"].get<double>(), 5.0, 1e-3);
    EXPECT_FALSE(body.contains("found"));
    // A child without a body of its own rides along at the body's speed.
    near(objects["Body/Rider"]["position"], {6, 12, 8}, 0.05, "Rider position");
    EXPECT_NEAR(objects["Body/Rider"]["speed"].get<double>(), 5.0, 1e-3);
    // Placed, nothing moves it.
    near(objects["Still"]["position"], {1, 2, 3}, 1e-4, "Still position");
    near(objects["Still"]["rotation"], {10, 20, 30}, 0.01, "Still rotation");
    EXPECT_EQ(objects["Still"]["speed"], 0.0);
    // An object that is there but switched off is found; a path with nothing is not.
    EXPECT_EQ(objects["Parked"]["active"], false);
    EXPECT_TRUE(objects["Parked"].contains("position"));
    EXPECT_FALSE(objects["Parked"].contains("found"));
    EXPECT_EQ(objects["Canvas/Nowhere"], json({{"active", false}, {"found", false}}));
    // A UI object tells of its widget, not of a place in the world.
    EXPECT_EQ(objects["Canvas/Menu/Title"], json({{"active", true}, {"text", "Options"}}));
}

TEST_F(RunnerReport, TextsListWhatIsOnScreenAtTheEnd) {
    // Left out: an empty label, a switched-off object, a disabled label, a see-through
    // colour, a faded-out group, a disabled canvas, and a label on no canvas at all.
    auto r = run(R"({"steps": []})", {"--seconds", "0.5", "--report", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["texts"], json({{"Canvas/Menu/Title", "Options"}, {"Canvas/Score", "Score: 0"}}));
}

}  // namespace

// The report's log is written out line by line; it must read back as the lines that were
// logged, laid out exactly as the rest of the report (one space per level), however many
// there are and whatever their texts hold.
TEST(RunnerReportLog, ReadsBackAsLoggedInTheReportsOwnLayout) {
    const std::string dir = temp_dir("report_log");
    engine::Engine e;
    skyrun::Options opts;
    opts.report = dir + "/report.json";
    const std::vector<std::string> texts = {
        "Distance: 333.54498", "quote \" backslash \\ slash /", "tab\tnew line\nend", std::string("nul\0byte", 8),
        "\x01\x1f control", "ünïcödé ✓ 飛行", "", "\"log\": []"};
    for (const bool empty : {true, false}) {
        engine::debug_log().clear();
        if (!empty)
            for (size_t i = 0; i < texts.size(); ++i) {
                e.step(1.0 / 60);
                if (i % 3 == 1)
                    engine::log_error(texts[i]);
                else
                    engine::log(texts[i]);
            }
        const auto logged = engine::debug_log().entries();
        ASSERT_TRUE(skyrun::write_report(e, opts, "seconds"));
        const std::string text = read_text(*opts.report);
        const auto report = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(report.dump(1) + "\n", text) << "laid out unlike the rest of the report";
        const auto& log = report["log"];
        ASSERT_TRUE(log.is_array());
        ASSERT_EQ(log.size(), logged.size());
        for (size_t i = 0; i < logged.size(); ++i) {
            EXPECT_EQ(log[i]["frame"].get<int64_t>(), logged[i].frame) << i;
            EXPECT_EQ(log[i]["time"].get<double>(), logged[i].time) << i;
            EXPECT_EQ(log[i]["text"].get<std::string>(), logged[i].text) << i;
            EXPECT_EQ(log[i]["error"].get<bool>(), logged[i].error) << i;
        }
        EXPECT_EQ(report["stopped_by"], "seconds");
        EXPECT_TRUE(report["prefs"].is_object()) << "what follows the log is still there";
    }
    engine::debug_log().clear();
    std::filesystem::remove_all(dir);
}

namespace {

// The report lists every key of the store: building it must grow with the keys, not with
// their square (200k keys once took 20 s). Timed against a bound that a quadratic build
// misses many times over even at a quarter of the keys, and that a loaded sanitizer build
// still meets linearly.
TEST(RunnerReportStore, ManyStoreKeysAreReportedInLinearTime) {
    const std::string dir = temp_dir("report_keys");
    engine::Engine e;
    skyrun::Options opts;
    opts.report = dir + "/report.json";
    constexpr int kKeys = 200000;
    auto store = std::make_unique<engine::MemoryPrefStore>();
    char key[32];
    for (int i = 0; i < kKeys; ++i) {
        std::snprintf(key, sizeof key, "key/%06d", i);
        store->set_int(key, i);
    }
    engine::set_prefs(std::move(store));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(skyrun::write_report(e, opts, "seconds"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    const auto report = nlohmann::json::parse(read_text(*opts.report));
    ASSERT_EQ(report["prefs"].size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(report["prefs"]["key/123456"], 123456);
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    std::filesystem::remove_all(dir);
}

}  // namespace
