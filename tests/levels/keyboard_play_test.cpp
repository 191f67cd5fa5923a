// The game played with the default keys alone: headless runs whose scripts only press and
// let go of physical keys ("down" / "up" steps), so they go through the same bindings, ramp
// and menu focus as a player's keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ad_scenes.h"
#include "support/process.h"
#include "support/report.h"

namespace {

using nlohmann::json;

// A key held from `at` for `hold` seconds.
void Press(std::vector<json>& steps, double at, const std::string& key, double hold = 0.1) {
    steps.push_back({{"at", at}, {"down", key}});
    steps.push_back({{"at", at + hold}, {"up", key}});
}

// One headless run in a folder of its own, removed afterwards.
struct KeyRun {
    json report;
    explicit KeyRun(const std::vector<json>& steps, const std::vector<std::string>& args) {
        const std::string dir = skyrun_test::temp_dir("keys");
        skyrun_test::write_text(dir + "/script.json", json{{"steps", steps}}.dump());
        std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--data-dir", dir + "/data",
                                         "--script", dir + "/script.json", "--report", "-"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = skyrun_test::RunAndReadReport(argv);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        EXPECT_EQ(r.status, 0) << r.err;
        report = r.report;
    }
    const json& object(const std::string& path) const { return report["objects"][path]; }
    double y(const std::string& path) const { return object(path)["position"][1].get<double>(); }
};

const std::string kPlane = "Levels/Level01/Plane";
const std::string kThrottle = "Levels/Level01/Controls/Throttle";

TEST(KeyboardPlay, FromTheConsentScreenIntoLevelOneAndAirborneWithEnterAndArrowsAlone) {
    std::vector<json> steps;
    Press(steps, 0.5, "Return");    // consent: continue
    Press(steps, 8, "Return");      // after the splash, the menu: Play
    Press(steps, 12, "Return");     // level selection: level 1, the only one unlocked
    Press(steps, 15, "Escape");     // the house advert shown at level start, once it may close
    Press(steps, 15.5, "Return");   // the briefing: Start
    Press(steps, 16, "Space", 1);   // the throttle lever up
    Press(steps, 30, "Down", 1.5);  // stick back: climb
    // The shipped scenes hold the first advert back a minute; this run meets it at once.
    const std::string scenes = skyrun_test::ad_scenes_with_cap(skyrun_test::temp_dir("ad-scenes"));
    KeyRun run(steps, {"--seconds", "40", "--scenes", scenes, "--watch", kPlane, "--watch", kThrottle, "--watch",
                       "Canvas/pnMission"});
    const json& r = run.report;
    EXPECT_EQ(skyrun_test::CountLogged(r, "house ads: showing interstitial from AdMob"), 1);
    EXPECT_EQ(r["scene"], "GamePlay");
    EXPECT_EQ(r["prefs"]["PolicyAgreed"], 1);
    EXPECT_EQ(r["prefs"]["level"], 1);
    EXPECT_FALSE(run.object("Canvas/pnMission")["active"].get<bool>());
    EXPECT_NEAR(run.object(kThrottle)["value"].get<double>(), 1.0, 0.01);
    EXPECT_GT(run.y(kPlane), 20) << run.object(kPlane);
    EXPECT_GT(run.object(kPlane)["speed"].get<double>(), 40);
}

TEST(KeyboardPlay, SpaceAndCMoveTheThrottleLeverAndThePlaneFollows) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, double>> holds;  // key, seconds from 2 s on
        double lever;
        double min_speed, max_speed;
    } table[] = {
        {"no keys: the lever rests in the middle, the engine stays off", {}, 0.5, 0, 0.5},
        {"Space for 0.5 s: a quarter of the range up", {{"Space", 0.5}}, 0.75, 15, 1000},
        {"Space for 3 s: the top, held there", {{"Space", 3}}, 1.0, 30, 1000},
        // The lever is a rate: back in the middle the throttle holds what it gained.
        {"C after Space: back down to the middle", {{"Space", 1}, {"C", 1}}, 0.5, 0, 1000},
    };
    for (auto& row : table) {
        std::vector<json> steps;
        Press(steps, 1, "Return");  // the briefing
        double at = 2;
        for (auto& [key, secs] : row.holds) {
            Press(steps, at, key, secs);
            at += secs + 0.1;
        }
        KeyRun run(steps, {"--level", "1", "--seconds", "14", "--watch", kPlane, "--watch", kThrottle});
        EXPECT_NEAR(run.object(kThrottle)["value"].get<double>(), row.lever, 0.03) << row.what;
        const double speed = run.object(kPlane)["speed"].get<double>();
        EXPECT_GE(speed, row.min_speed) << row.what;
        EXPECT_LE(speed, row.max_speed) << row.what;
    }
}

TEST(KeyboardPlay, TheHelicopterLiftsOnSpaceAndTurnsOnE) {
    const std::string heli = "Levels/Level05/Heli";
    auto fly = [&](bool lift, bool turn) {
        std::vector<json> steps;
        Press(steps, 1, "Return");
        if (lift) Press(steps, 2, "Space", 3);
        if (turn) Press(steps, 6, "E", 2);
        return KeyRun(steps, {"--level", "5", "--seconds", "9", "--watch", heli});
    };
    const KeyRun still = fly(false, false), up = fly(true, false), turning = fly(true, true);
    EXPECT_LT(still.y(heli), 3) << "no lift without the UP key";
    EXPECT_GT(up.y(heli), still.y(heli) + 5) << up.object(heli);
    const double yaw_up = up.object(heli)["rotation"][1].get<double>();
    const double yaw_turned = turning.object(heli)["rotation"][1].get<double>();
    EXPECT_GT(std::abs(yaw_turned - yaw_up), 10) << "E rotates the helicopter";
}

TEST(KeyboardPlay, CarsDriveOnTheArrowsAndTheDiverSwimsOnWasd) {
    const struct {
        int level;
        const char* path;
        const char* key;
        int axis;          // of the position that should grow
        double at_least;   // metres in 3 s
    } table[] = {
        {9, "Levels/Level09/Car1", "Up", 2, 5},
        {12, "Levels/Level12/Car", "W", 2, 5},
        {11, "Levels/Level11/Diver", "W", 2, 2},
        {11, "Levels/Level11/Diver", "Right", 0, 2},
    };
    for (auto& row : table) {
        auto drive = [&](bool key) {
            std::vector<json> steps;
            Press(steps, 1, "Return");
            if (key) Press(steps, 2, row.key, 3);
            return KeyRun(steps, {"--level", std::to_string(row.level), "--seconds", "5", "--watch", row.path});
        };
        const KeyRun still = drive(false), moved = drive(true);
        const double gained = moved.object(row.path)["position"][row.axis].get<double>() -
                              still.object(row.path)["position"][row.axis].get<double>();
        EXPECT_GT(gained, row.at_least) << row.path << " on " << row.key << ": " << moved.object(row.path);
    }
}

TEST(KeyboardPlay, EscapePausesAndResumes) {
    auto play = [&](int escapes) {
        std::vector<json> steps;
        Press(steps, 1, "Return");
        for (int i = 0; i < escapes; ++i) Press(steps, 2 + i, "Escape");
        return KeyRun(steps, {"--level", "2", "--seconds", "5", "--watch", "Canvas/pnPause"});
    };
    const KeyRun paused = play(1), resumed = play(2);
    EXPECT_TRUE(paused.object("Canvas/pnPause")["active"].get<bool>());
    EXPECT_EQ(paused.report["time_scale"], 0);
    EXPECT_FALSE(resumed.object("Canvas/pnPause")["active"].get<bool>());
    EXPECT_EQ(resumed.report["time_scale"], 1);
}

TEST(KeyboardPlay, EscapeClosesAnAdvertOnlyOnceItsCloseIsEnabled) {
    // Level 1 from the menus: its start asks for a house interstitial (shown at about 12 s,
    // closable 2 s later), which takes every key while it is up. The cap that holds the first
    // one back a minute is off here.
    const std::string scenes = skyrun_test::ad_scenes_with_cap(skyrun_test::temp_dir("ad-scenes"));
    auto play = [&](std::vector<double> escapes) {
        std::vector<json> steps;
        Press(steps, 0.5, "Return");
        Press(steps, 8, "Return");
        Press(steps, 12, "Return");
        for (double t : escapes) Press(steps, t, "Escape");
        Press(steps, 15.5, "Return");  // the briefing's Start, if the advert has gone
        return KeyRun(steps, {"--seconds", "16.5", "--scenes", scenes, "--watch", "Canvas/pnMission"});
    };
    const KeyRun early = play({12.6}), late = play({12.6, 15});
    EXPECT_TRUE(early.object("Canvas/pnMission")["active"].get<bool>()) << "an Esc before the close was enabled did nothing";
    EXPECT_EQ(early.report["advert"], (json{{"kind", "interstitial"}, {"network", "AdMob"}, {"close", "Close (Esc)"}}));
    EXPECT_FALSE(late.object("Canvas/pnMission")["active"].get<bool>());
    EXPECT_FALSE(late.report.contains("advert"));
}

}  // namespace
