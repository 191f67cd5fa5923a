// The skyrun executable in a window: no display, a screenshot, and a player's real mouse
// clicks (xdotool) from the consent screen through the main menu into a level.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <signal.h>
#include <stb_image.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/engine.h"
#include "engine/ui/ui_layout.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"
#include "support/ad_scenes.h"
#include "support/report.h"
#include "window_support.h"

using namespace engine;
using namespace skyrun_render_test;

namespace {

const vec2 kWindow{1280, 720};

void pause_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

EnvChanges quiet_env(const std::string& dir) {
    return {{"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}, {"SDL_AUDIODRIVER", "dummy"}};
}

// The game's window once it is up (xdotool's id), or "" when none came within 15 s.
std::string game_window(Child& game) {
    for (int i = 0; i < 150 && running(game); ++i) {
        const auto r = run({"xdotool", "search", "--name", "^Skyrun$"});
        if (r.status == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
        pause_for(0.1);
    }
    return {};
}

TEST(WindowApp, WithoutADisplayItSaysSoAndNamesHeadless) {
    const std::string dir = skyrun_test::temp_dir("nodisplay");
    EnvChanges env = quiet_env(dir);
    env["DISPLAY"] = std::nullopt;
    env["WAYLAND_DISPLAY"] = std::nullopt;
    env["SDL_VIDEODRIVER"] = std::nullopt;
    const auto r = run({SKYRUN_BINARY, "--data-dir", dir + "/data"}, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

// The window lives in a module beside the executable; a copy of the game without it still
// plays headless, and asked for a window it says what is missing instead of failing silently.
TEST(WindowApp, WithoutItsWindowModuleItSaysSoAndStillPlaysHeadless) {
    const std::string dir = skyrun_test::temp_dir("nomodule");
    const std::string copy = dir + "/skyrun";
    std::filesystem::copy_file(SKYRUN_BINARY, copy);
    const auto r = run({copy, "--data-dir", dir + "/data"}, quiet_env(dir));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the window cannot open"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skyrun_window.so"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    const auto headless = run({copy, "--headless", "--seconds", "0.5", "--data-dir", dir + "/data",
                               "--scenes", std::string(SKYRUN_SOURCE_DIR) + "/scenes", "--report", "-"},
                              quiet_env(dir));
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_NE(headless.out.find("\"frames\": 30"), std::string::npos) << headless.out;
    std::filesystem::remove_all(dir);
}

TEST(WindowApp, ScreenshotShowsTheConsentScreen) {
    SKYRUN_NEEDS_XVFB();
    const std::string dir = skyrun_test::temp_dir("shot");
    const std::string png = dir + "/consent.png";
    const auto r = run({SKYRUN_BINARY, "--seconds", "1.5", "--screenshot", png, "--data-dir", dir + "/data"}, quiet_env(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "no PNG at " << png;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 3; };
    // The continue button (blue) sits 180 right of centre and 230 below it; the background is dark.
    const unsigned char* button = at(640 + 180, 360 + 230 + 30);
    EXPECT_GT(button[2], 150);
    EXPECT_GT(button[2], button[0] + 60);
    const unsigned char* corner = at(5, 715);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 120);
    stbi_image_free(px);
}

// Where a button is on a 1280x720 window once the scenes have played `script` for a while:
// the same scene files and scripts in this process, stepped in game time.
class Layout {
public:
    Layout() {
        set_prefs(std::make_unique<MemoryPrefStore>());
        set_platform(nullptr);
        e_ = std::make_unique<Engine>();
        std::string err;
        if (!e_->load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) ADD_FAILURE() << err;
    }
    void load(const std::string& scene) {
        std::string err;
        if (!e_->load_scene_now(scene, &err)) ADD_FAILURE() << err;
    }
    void run(double seconds) { e_->run_for(seconds); }
    void click(const std::string& path) {
        std::string err;
        if (!press_button(path, &err)) ADD_FAILURE() << err;
    }
    // The button's centre in window pixels, as xdotool's numbers.
    std::vector<std::string> centre(const std::string& path) {
        GameObject* g = e_->find_object(path);
        if (!g) {
            ADD_FAILURE() << "no " << path;
            return {"0", "0"};
        }
        const ScreenLayout l = ScreenLayout::make({1280, 720}, kWindow);
        const vec2 c = l.to_window(window_layout_rect(*g, l).center());
        return {std::to_string(static_cast<int>(c.x)), std::to_string(static_cast<int>(c.y))};
    }

private:
    std::unique_ptr<Engine> e_;
};

TEST(WindowApp, RealClicksGoThroughConsentAndTheMainMenuIntoALevel) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // The front end waits: 3 s of splash, then buttons that slide into place.
    const double kMenuSettles = 4.0, kLevelsSettle = 3.0;
    std::vector<std::string> cont, play, level1;
    {
        Layout l;
        l.load("Consent");
        l.run(0.5);
        cont = l.centre("Consent/btnContinue");
        l.load("MainMenu");
        l.run(kMenuSettles);
        play = l.centre("Canvas/Mainmenu/btnPlay");
        l.click("Canvas/Mainmenu/btnPlay");
        l.run(kLevelsSettle);
        level1 = l.centre("Canvas/LevelSelection/Page1/Level1");
    }

    const std::string dir = skyrun_test::temp_dir("play");
    const std::string report = dir + "/report.json";
    Child game = spawn({SKYRUN_BINARY, "--data-dir", dir + "/data", "--report", report, "--until-log", "level 1",
                        "--seconds", "90", "--log"},
                       quiet_env(dir));
    ASSERT_GT(game.pid, 0);
    const std::string wid = game_window(game);
    ASSERT_FALSE(wid.empty()) << "no window appeared:\n" << wait_for(game).err;
    auto click_at = [&](const std::vector<std::string>& p) {
        EXPECT_EQ(run({"xdotool", "mousemove", "--window", wid, p[0], p[1], "click", "1"}).status, 0);
    };
    pause_for(1.5);
    click_at(cont);                  // consent: continue
    pause_for(3.0 + kMenuSettles);   // the splash, then the menu
    click_at(play);
    pause_for(kLevelsSettle);
    click_at(level1);                // level 1, through the loading screen into the level
    for (int i = 0; i < 300 && running(game); ++i) pause_for(0.1);
    if (running(game)) kill(game.pid, SIGTERM);
    const auto r = wait_for(game);
    ASSERT_EQ(r.status, 0) << r.err;

    const auto doc = nlohmann::json::parse(skyrun_test::read_text(report));
    EXPECT_EQ(doc["scene"], "GamePlay");
    EXPECT_EQ(doc["stopped_by"], "until-log");
    EXPECT_EQ(doc["prefs"]["PolicyAgreed"], 1);
    EXPECT_EQ(doc["prefs"]["level"], 1);
}

TEST(WindowApp, KeysAloneGoFromLaunchIntoLevelOneAndTakeOff) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const std::string dir = skyrun_test::temp_dir("keys");
    const std::string report = dir + "/report.json";
    const std::string plane = "Levels/Level01/Plane";
    // The run ends on its own after 40 s of game time; the keys below come well before.
    // The shipped scenes hold the first advert back a minute; this run meets it at level start.
    const std::string scenes = skyrun_test::ad_scenes_with_cap(dir);
    Child game = spawn({SKYRUN_BINARY, "--data-dir", dir + "/data", "--scenes", scenes, "--report", report, "--seconds",
                        "40", "--watch", plane, "--watch", "Canvas/pnMission", "--log"},
                       quiet_env(dir));
    ASSERT_GT(game.pid, 0);
    const std::string wid = game_window(game);
    ASSERT_FALSE(wid.empty()) << "no window appeared:\n" << wait_for(game).err;
    run({"xdotool", "windowfocus", "--sync", wid});
    auto key = [&](const std::string& k, double hold = 0.1) {
        EXPECT_EQ(run({"xdotool", "keydown", k}).status, 0);
        pause_for(hold);
        EXPECT_EQ(run({"xdotool", "keyup", k}).status, 0);
    };
    pause_for(1.5);
    key("Return");          // consent: continue
    pause_for(3.0 + 4.0);   // the splash, then the menu settles
    key("Return");          // Play
    pause_for(3.0);
    key("Return");          // level 1, the highest unlocked
    pause_for(4.5);
    key("Escape");          // the advert at level start, once it may close (2 s after it shows)
    pause_for(0.5);
    key("Return");          // the briefing: Start
    pause_for(0.5);
    key("space", 2.0);      // throttle lever to the top
    pause_for(12.0);        // the take-off roll
    key("Down", 1.5);       // stick back
    for (int i = 0; i < 400 && running(game); ++i) pause_for(0.1);
    if (running(game)) kill(game.pid, SIGTERM);
    const auto r = wait_for(game);
    ASSERT_EQ(r.status, 0) << r.err;

    const auto doc = nlohmann::json::parse(skyrun_test::read_text(report));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(doc["scene"], "GamePlay");
    EXPECT_EQ(doc["prefs"]["level"], 1);
    EXPECT_FALSE(doc["objects"]["Canvas/pnMission"]["active"].get<bool>()) << "the briefing is still up";
    EXPECT_EQ(skyrun_test::CountLogged(doc, "house ads: showing interstitial from AdMob"), 1);
    EXPECT_FALSE(doc.contains("advert")) << "Esc closed it";
    const auto& p = doc["objects"][plane];
    EXPECT_GT(p["position"][1].get<double>(), 5) << p;
    EXPECT_GT(p["speed"].get<double>(), 30) << p;
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
