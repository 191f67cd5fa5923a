// What the player reads during play: one tip at a time in the band, and the reason a
// checkpoint turns the aeroplane away, seen when it happens.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/report.h"

namespace {

using nlohmann::json;

json PlayLevel(int level, const std::vector<json>& steps, double seconds) {
    const std::string dir = skyrun_test::temp_dir("tips");
    skyrun_test::write_text(dir + "/script.json", json{{"steps", steps}}.dump());
    auto r = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--data-dir", dir + "/data", "--level",
                                            std::to_string(level), "--script", dir + "/script.json", "--seconds",
                                            std::to_string(seconds), "--report", "-"});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.report;
}

// The tips (panels under the level's controls) that have a visible text: "ThrottleUp",
// "Tutorial/Message1", ...
std::set<std::string> Tips(const json& report, const std::string& level_root, const std::vector<std::string>& names) {
    std::set<std::string> shown;
    const std::string controls = level_root + "/Controls/";
    for (auto& [path, text] : report["texts"].items())
        for (auto& n : names) {
            if (path.rfind(controls + n + "/", 0) != 0) continue;
            const std::string rest = path.substr(controls.size());
            // The tip is the name, or under Tutorial the message.
            const size_t cut = rest.find('/', n == "Tutorial" ? n.size() + 1 : 0);
            shown.insert(rest.substr(0, cut));
        }
    return shown;
}

TEST(Tips, LevelOneShowsOneTipAtATime) {
    const std::vector<json> close = {{{"at", 0.5}, {"down", "Return"}}, {{"at", 0.6}, {"up", "Return"}}};
    // Right after the briefing: the tutorial's first message and the throttle instruction are
    // both shown by the game, but only one is drawn.
    const json r = PlayLevel(1, close, 1.5);
    const auto tips = Tips(r, "Levels/Level01", {"ThrottleUp", "ThrottleDown", "JoystickUp", "Tutorial"});
    EXPECT_EQ(tips, std::set<std::string>{"Tutorial/Message1"}) << r["texts"];
}

// The briefing, at the start or opened again with F1, is read on its own: the tips wait.
TEST(Tips, TheBriefingPutsTheTipsAway) {
    const struct {
        const char* what;
        std::vector<json> steps;
        double seconds;
    } cases[] = {
        {"at the start", {}, 1.5},
        {"opened with F1", {{{"at", 0.5}, {"down", "Return"}}, {{"at", 0.6}, {"up", "Return"}},
                            {{"at", 1.5}, {"down", "F1"}}, {{"at", 1.6}, {"up", "F1"}}}, 2.5},
    };
    for (auto& c : cases) {
        const json r = PlayLevel(1, c.steps, c.seconds);
        EXPECT_TRUE(r["texts"].contains("Canvas/pnMission/Card/txtMission")) << c.what << ": " << r["texts"];
        const auto tips = Tips(r, "Levels/Level01", {"ThrottleUp", "ThrottleDown", "JoystickUp", "Tutorial"});
        EXPECT_TRUE(tips.empty()) << c.what << ": " << r["texts"];
    }
}

TEST(Tips, ARefusedCheckpointSaysWhy) {
    // Level 6's gate wants 70 points; straight there from the runway the aeroplane has none.
    const json r = PlayLevel(6, {{{"at", 0.5}, {"call", "MissionUI.btnCloseBriefing"}},
                           {{"at", 1.0}, {"place", "Levels/Level06/Plane"}, {"position", {1500, 40, 1600}}},
                           {{"at", 1.1}, {"place", "Levels/Level06/Plane"}, {"position", {1500, 40, 1650}}}},
                   2.0);
    bool seen = false;
    for (auto& [path, text] : r["texts"].items()) seen = seen || text.get<std::string>().find("you need 70") != std::string::npos;
    EXPECT_TRUE(seen) << r["texts"];
}

}  // namespace
