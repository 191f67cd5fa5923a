// `--autopilot`: read from the command line, listed in the help, and a headless run that
// starts the saved level at "GamePlay" with the autopilot on and says so in its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/platform/prefs.h"
#include "support/process.h"
#include "support/report.h"

namespace {

// Checks the autopilot switch at two levels: the option parser called in-process, then the built
// game started headless, with the JSON report it returns compared field by field. Parse supplies
// the program name as the first argument and does so before taking pointers, since the insert can
// move the strings; its by-value copy keeps those pointers writable and alive through the call.
// The process tests each give the game a temporary data folder, which carries saved progress into
// a run and must not leak it into an unrelated one.
bool Parse(std::vector<std::string> args, skyrun::Options& out, std::string& err) {
    args.insert(args.begin(), "skyrun");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return skyrun::parse_options(static_cast<int>(argv.size()), argv.data(), out, err);
}

TEST(AutopilotOption, IsReadWithTheOtherOptionsAndListedInTheHelp) {
    skyrun::Options o;
    std::string err;
    ASSERT_TRUE(Parse({"--headless", "--autopilot", "--level", "7"}, o, err)) << err;
    EXPECT_TRUE(o.autopilot);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.level, 7);
    // A fresh Options, so the flag set by the first parse cannot show up here.
    skyrun::Options plain;
    ASSERT_TRUE(Parse({"--headless"}, plain, err)) << err;
    EXPECT_FALSE(plain.autopilot);
    skyrun::Options bad;
    // The switch takes no value: the "=on" form must fail to parse, and the error must quote the
    // whole argument.
    EXPECT_FALSE(Parse({"--autopilot=on"}, bad, err));
    EXPECT_NE(err.find("--autopilot=on"), std::string::npos) << err;
    EXPECT_NE(std::string(skyrun::usage_text()).find("--autopilot"), std::string::npos);
}

TEST(AutopilotOption, AloneItPlaysTheSavedLevelAndTheReportSaysHowFarItGot) {
    const std::string dir = skyrun_test::temp_dir("autopilot-option");
    {
        // The inner scope destroys the store before the game is started on the same folder. With
        // no --level in the arguments below, the 4 in the report has to come from these saved
        // values.
        engine::SqlitePrefStore store(engine::default_prefs_path(dir));
        store.set_int("level", 4);
        store.set_int("levelUnlock", 4);
        store.flush();
    }
    const auto run = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--autopilot", "--seconds", "4",
                                                    "--data-dir", dir, "--report", "-", "--scenes", SKYRUN_SCENES_DIR});
    // Cleaning up before the first ASSERT means a failed run leaves no folder behind; the
    // error_code overload keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json& r = run.report;
    EXPECT_EQ(r["scene"], "GamePlay");
    EXPECT_EQ(r["stopped_by"], "seconds") << "a level takes longer than 4 s";
    EXPECT_GT(skyrun_test::LoggedAt(r, "level 4"), -1);
    const nlohmann::json& pilot = r["autopilot"];
    EXPECT_EQ(pilot["state"], "engaged");
    EXPECT_EQ(pilot["level"], 4);
    EXPECT_EQ(pilot["route"], true);
    EXPECT_EQ(pilot["result"], "running");
    // ASSERT rather than EXPECT, because the lines below index the first leg.
    ASSERT_EQ(pilot["legs"].size(), 1u);
    EXPECT_EQ(pilot["legs"][0]["kind"], "aeroplane");
    EXPECT_EQ(pilot["legs"][0]["vehicle"], "Levels/Level04/Plane");
    EXPECT_GT(pilot["legs"][0]["started"].get<double>(), 0) << "driven once the briefing was closed";
    // The briefing was closed as a player closes it, and the run without --autopilot has no entry.
    EXPECT_GT(skyrun_test::LoggedAt(r, "autopilot: presses btnClose"), 0);
    // The folder was removed above, so the saved level is gone and this run has to name level 4
    // itself. It also creates the data anew, hence the second removal.
    const auto plain = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--level", "4", "--seconds", "1",
                                                      "--data-dir", dir, "--report", "-", "--scenes", SKYRUN_SCENES_DIR});
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(plain.report.contains("autopilot"));
}

// The report names the level that plays: a --level outside the game's levels plays the
// nearest one, and that is the one reported.
TEST(AutopilotOption, TheReportNamesTheLevelThatPlays) {
    // Levels run from 1 to 12: 13 and 1000000 come down to 12, 0 and -1 go up to 1, and 5 is left
    // as it is.
    const struct {
        const char* level;
        int plays;
    } cases[] = {{"13", 12}, {"1000000", 12}, {"0", 1}, {"-1", 1}, {"5", 5}};
    for (const auto& c : cases) {
        const std::string dir = skyrun_test::temp_dir("autopilot-level");
        const auto run = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--autopilot", "--level", c.level,
                                                        "--seconds", "1", "--data-dir", dir, "--report", "-",
                                                        "--scenes", SKYRUN_SCENES_DIR});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ASSERT_EQ(run.status, 0) << c.level << ": " << run.err;
        EXPECT_EQ(run.report["autopilot"]["level"], c.plays) << c.level;
        // The stored level must be the adjusted one too, so "13" leaves 12 in the prefs.
        EXPECT_EQ(run.report["prefs"]["level"], c.plays) << c.level;
    }
}

}  // namespace

namespace {

// The demo says what it is on every screen it plays, and the label goes with the hand-over.
TEST(AutopilotOption, TheDemoSaysPressAnyKeyUntilTheyDo) {
    const std::string dir = skyrun_test::temp_dir("autopilot-demo-label");
    // W is pressed at 2.0 s and released at 2.2 s, inside the 3 s run, so the report is taken
    // after the key press.
    skyrun_test::write_text(dir + "/take.json", R"({"steps": [{"at": 2.0, "down": "W"}, {"at": 2.2, "up": "W"}]})");
    const std::string label = "DemoLabel/Box/Label";
    std::vector<nlohmann::json> reports;
    // The order fixes the indexes used below: reports[0] is the undisturbed demo, reports[1] the
    // one taken over. Each has its own data folder, /a or /b, so nothing saved by the first
    // reaches the second.
    for (bool take_over : {false, true}) {
        std::vector<std::string> args = {SKYRUN_BINARY, "--headless", "--autopilot", "--level", "1", "--seconds", "3",
                                         "--offline", "--data-dir", dir + (take_over ? "/b" : "/a"), "--report", "-",
                                         "--scenes", SKYRUN_SCENES_DIR};
        if (take_over) args.insert(args.end(), {"--script", dir + "/take.json"});
        const auto run = skyrun_test::RunAndReadReport(args);
        ASSERT_EQ(run.status, 0) << run.err;
        reports.push_back(run.report);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(reports[0]["autopilot"]["state"], "engaged");
    // value() gives an empty string when the label is absent, so a missing label fails as a plain
    // mismatch.
    EXPECT_EQ(reports[0]["texts"].value(label, ""), "Demo \u2014 press any key to play");
    EXPECT_EQ(reports[1]["autopilot"]["state"], "handed over");
    EXPECT_FALSE(reports[1]["texts"].contains(label)) << reports[1]["texts"].dump();
    // Looks through every reported text, so the wording may not linger under another path either.
    for (auto& [path, text] : reports[1]["texts"].items()) EXPECT_EQ(text.get<std::string>().find("Demo"), std::string::npos) << path;
}

}  // namespace
