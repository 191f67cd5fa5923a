// The house adverts' frequency cap in a whole session, as a new player meets it: a headless
// run from launch, every menu and panel answered with keys, through levels 1, 2 and 3 and back
// to the main menu, about three and a half minutes of play. The levels are finished by setting
// the aeroplane down along each route (`place`): this run is about how often adverts come,
// not about flying.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/report.h"

namespace {

using nlohmann::json;

struct Script {
    std::vector<json> steps;
    void press(double at, const std::string& key) {
        steps.push_back({{"at", at}, {"down", key}});
        steps.push_back({{"at", at + 0.1}, {"up", key}});
    }
    // The aeroplane set down on each point in turn, 0.3 s apart: through the rings to the runway.
    void route(double at, const std::string& plane, const std::vector<std::vector<float>>& points) {
        for (const auto& p : points) {
            steps.push_back({{"at", at}, {"place", plane}, {"position", p}});
            at += 0.3;
        }
    }
};

int count_starting(const json& report, const std::string& prefix) {
    int n = 0;
    for (const auto& l : report["log"])
        if (l["text"].get<std::string>().rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(HouseAdPacing, AKeyboardSessionThroughTheFirstThreeLevelsMeetsOneInterstitial) {
    Script s;
    s.press(0.5, "Return");   // consent: Continue
    s.press(8, "Return");     // after the splash, the menu: Play
    s.press(12, "Return");    // level selection: level 1
    s.press(15.5, "Return");  // the briefing: Start
    s.route(60, "Levels/Level01/Plane", {{0, 40, 1100}, {0, 48, 1500}, {0, 40, 1900}, {0, 3, 2700}});
    s.press(67, "Return");    // level complete: Next; the minute is over, so an advert comes
    s.press(69.8, "Escape");  // and closes once it may
    s.press(70.5, "Return");  // level 2's briefing
    s.route(120, "Levels/Level02/Plane",
            {{0, 45, 1050}, {120, 55, 1450}, {330, 55, 1780}, {600, 45, 1980}, {1100, 3, 2060}});
    s.press(128, "Return");   // Next
    s.press(131, "Return");   // level 3's briefing
    s.press(140, "P");        // a pause asks for an advert too
    s.press(141, "P");
    s.route(190, "Levels/Level03/Plane", {{-120, 15, 1300}, {150, 15, 2100}, {0, 15, 2850}, {0, 3, 3600}});
    s.press(202, "Left");     // level complete: from Next to Menu
    s.press(202.5, "Left");
    s.press(203, "Return");

    const std::string dir = skyrun_test::temp_dir("ad-pacing");
    skyrun_test::write_text(dir + "/script.json", json{{"steps", s.steps}}.dump());
    const std::string recording = dir + "/session.skyrun-run";
    const auto run = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--offline", "--data-dir",
                                                    dir + "/data", "--script", dir + "/script.json", "--seconds",
                                                    "210", "--record", recording, "--report", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json& r = run.report;
    EXPECT_EQ(r["scene"], "MainMenu");
    EXPECT_EQ(skyrun_test::CountLogged(r, "Level Complete"), 3);
    EXPECT_EQ(r["prefs"]["levelUnlock"], 4);
    EXPECT_GT(r["game_time"].get<double>(), 180) << "a few minutes of play";

    EXPECT_EQ(count_starting(r, "house ads: showing interstitial"), 1) << r["log"].dump(1);
    EXPECT_GE(count_starting(r, "Failed: "), 4) << "the game asked for adverts all along";
    for (const auto& l : r["log"])
        if (l["text"].get<std::string>().rfind("house ads: showing interstitial", 0) == 0) {
            EXPECT_GE(l["time"].get<double>(), 60) << "none in the first minute";
        }

    // The cap runs on the recorded frames alone: the replay meets the same adverts.
    const auto replay = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--replay", recording, "--report", "-"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.report["replay"]["result"], "as recorded");
    auto adverts = [](const json& report) {
        std::vector<std::string> lines;
        for (const auto& l : report["log"]) {
            const std::string t = l["text"];
            if (t.rfind("house ads: ", 0) == 0 || t.rfind("Failed: ", 0) == 0) lines.push_back(t);
        }
        return lines;
    };
    EXPECT_EQ(adverts(replay.report), adverts(r));
}

}  // namespace
