// Whole launches of the game, headless through the skyrun executable, each with its own
// device store on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/prefs.h"
#include "frontend_fixture.h"
#include "progress/Preferences.h"
#include "support/process.h"

namespace {

using nlohmann::json;
using skyrun_test::read_text;
using skyrun_test::run_process;
using skyrun_test::temp_dir;
using skyrun_test::write_text;

// Launches made within one test share the `data` directory, so what one run stores is there for
// the next. That is how a test can tell a first launch from a second. The directory itself comes
// from temp_dir when the fixture is built.
class Launch : public ::testing::Test {
protected:
    std::string dir = temp_dir("launch");
    // Built from `dir`, so it has to stay declared after it: members are initialised in
    // declaration order.
    std::string data = dir + "/data";
    int runs = 0;

    // One launch; `steps` is the script's step list ("" for none).
    json launch(double seconds, const std::string& steps = "", std::vector<std::string> extra = {}) {
        // Numbers the script and the report of this launch, from 0 up. With one shared name, a
        // launch that wrote no report would be judged by the report of the launch before it.
        const std::string n = std::to_string(runs++);
        std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scenes", frontend_test::kScenesDir,
                                         "--data-dir", data, "--seconds", std::to_string(seconds),
                                         "--report", dir + "/report" + n + ".json"};
        if (!steps.empty()) {
            write_text(dir + "/script" + n + ".json", R"({"steps": [)" + steps + "]}");
            argv.push_back("--script");
            argv.push_back(dir + "/script" + n + ".json");
        }
        argv.insert(argv.end(), extra.begin(), extra.end());
        const auto r = run_process(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        try {
            return json::parse(read_text(dir + "/report" + n + ".json"));
        } catch (const std::exception& e) {
            // ADD_FAILURE rather than a fatal assertion, because those return without a value and
            // this function has to return one.
            ADD_FAILURE() << "no report: " << e.what() << "\n" << r.err;
            return json::object();
        }
    }

    // What the device store holds on disk now (a fresh store opened on the file).
    std::unique_ptr<engine::SqlitePrefStore> on_disk() {
        // A test may open the store before any launch has made the directory, as the level four
        // test does to seed it. Nothing happens when the directory is already there.
        std::filesystem::create_directories(data);
        std::string err;
        auto store = engine::SqlitePrefStore::open(engine::default_prefs_path(data), &err);
        EXPECT_TRUE(store) << err;
        return store;
    }

    static double logged_at(const json& report, const std::string& text) {
        // The whole text has to match, so "2" does not find "12". The first match wins, and -1
        // stands for no match, which fails the callers' checks for a time above 0.
        for (const auto& l : report["log"])
            if (l["text"] == text) return l["time"].get<double>();
        return -1;
    }
};

TEST_F(Launch, FirstLaunchWaitsOnTheConsentScreen) {
    const json r = launch(4, "", {"--watch", "Consent"});
    EXPECT_EQ(r["scene"], "Consent");
    EXPECT_EQ(r["objects"]["Consent"]["active"], true);
    EXPECT_FALSE(r["prefs"].contains("PolicyAgreed"));
}

TEST_F(Launch, ContinueLeadsThroughTheSplashToTheMenuAndTheNextLaunchSkipsConsent) {
    const json first = launch(5, R"({"at": 0.5, "click": "Consent/btnContinue"})");
    EXPECT_EQ(first["scene"], "MainMenu");
    const double menu_at = logged_at(first, "2");
    ASSERT_GT(menu_at, 0) << "the menu's first start logs its count";
    // The splash starts the frame after the click and waits 3 s of game time.
    EXPECT_GE(menu_at, 0.5 + 3.0);
    // The window runs from 3.5 s to about 3.567 s: the click at 0.5, the wait of 3, and four
    // frames of 1/60 s as slack.
    EXPECT_LE(menu_at, 0.5 + 3.0 + 4.0 / 60);
    EXPECT_EQ(first["prefs"]["PolicyAgreed"], 1);
    EXPECT_EQ(first["prefs"]["rateUs"], 2);
    {
        // The braces close this handle on the file before the next launch opens it.
        auto disk = on_disk();
        EXPECT_EQ(disk->get_int("PolicyAgreed"), 1);
        EXPECT_EQ(disk->get_int("rateUs"), 2);
    }

    // Two frames are enough to leave the consent screen and far too few for the splash to end, so
    // this launch never reaches the menu and adds nothing to rateUs.
    const json second = launch(2.0 / 60, "", {"--watch", "Consent"});
    EXPECT_EQ(second["scene"], "Splash") << "the consent screen moves on at once";
    EXPECT_EQ(second["frames"], 2);

    const json third = launch(4);
    EXPECT_EQ(third["scene"], "MainMenu");
    // The first launch left 2 and the second did not arrive at the menu, so the third makes it 3.
    EXPECT_EQ(third["prefs"]["rateUs"], 3) << "each arrival adds one";
    EXPECT_GT(logged_at(third, "3"), 0);
}

TEST_F(Launch, TheAgreementIsOnDiskBeforeTheMenuSavesAnything) {
    // The run ends half a second after the click, while the splash is still waiting, so anything
    // on disk was written before the menu existed.
    const json r = launch(1.0, R"({"at": 0.5, "click": "Consent/btnContinue"})");
    EXPECT_EQ(r["scene"], "Splash");
    auto disk = on_disk();
    EXPECT_EQ(disk->get_int("PolicyAgreed"), 1);
    EXPECT_FALSE(disk->has_key("rateUs")) << "no saved progress yet";
}

TEST_F(Launch, QuitEndsTheRunAndStoresNothing) {
    const json r = launch(5, R"({"at": 0.5, "click": "Consent/btnQuit"})");
    EXPECT_EQ(r["quit"], true);
    EXPECT_EQ(r["stopped_by"], "quit");
    // Five seconds were asked for; a run time below one shows that the quit cut the run short.
    EXPECT_LT(r["run_time"].get<double>(), 1.0);
    EXPECT_FALSE(r["prefs"].contains("PolicyAgreed"));
    EXPECT_EQ(launch(1)["scene"], "Consent") << "asked again at the next launch";
}

TEST_F(Launch, PrivacyOpensThePolicyPageAndTheScreenStays) {
    const json r = launch(2, R"({"at": 0.5, "click": "Consent/btnPrivacy"})", {"--watch", "Consent"});
    EXPECT_EQ(r["opened_urls"], json::array({"https://www.skyrungames.com/Privacy.html"}));
    EXPECT_EQ(r["scene"], "Consent");
    EXPECT_EQ(r["objects"]["Consent"]["active"], true);
    EXPECT_FALSE(r["prefs"].contains("PolicyAgreed"));
    EXPECT_EQ(launch(1)["scene"], "Consent");
}

TEST_F(Launch, ResettingTheProgressBringsTheConsentScreenBack) {
    launch(1.0, R"({"at": 0.5, "click": "Consent/btnContinue"})");
    // Reaching the splash within half a second shows the agreement was stored, so the consent
    // screen seen at the end can be put down to the reset.
    ASSERT_EQ(launch(0.5)["scene"], "Splash");
    // Preferences works on the process-wide store, so the launches' own file is put in its place
    // for the reset.
    engine::set_prefs(on_disk());
    Preferences::Instance()->Reset();
    engine::set_prefs(nullptr);  // closes the file
    const json r = launch(2, "", {"--watch", "Consent"});
    EXPECT_EQ(r["scene"], "Consent");
    EXPECT_EQ(r["objects"]["Consent"]["active"], true);
}

TEST_F(Launch, ChoosingLevelFourArrivesInGamePlayAtLevelFour) {
    {
        // Seeds the file before the game's first run: the agreement skips the consent screen and
        // the unlock makes level 4 playable. The store is flushed and closed before the launch
        // reads it.
        auto disk = on_disk();
        disk->set_int("PolicyAgreed", 1);
        disk->set_int("levelUnlock", 12);
        disk->flush();
    }
    // The splash takes about 3 s, so the menu is up by the first click at 4.0. The second click
    // comes half a second later, once the level panel is open.
    const json r = launch(7, R"({"at": 4.0, "click": "Canvas/Mainmenu/btnPlay"},
                                {"at": 4.5, "click": "Canvas/LevelSelection/Page1/Level4"})");
    EXPECT_EQ(r["scene"], "GamePlay");
    EXPECT_EQ(r["prefs"]["level"], 4);
    EXPECT_GT(logged_at(r, "level 4"), 4.5);
}

}  // namespace
