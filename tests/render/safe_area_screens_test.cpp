// The game's own front-end screens while the house advert banner is up: on every window from
// 800x450 to 3840x2160 no title, label or control sits under the banner's strip or off the
// window, and a headless run, which draws no strip, lays out and moves the keyboard's focus as
// the window does.
#include <gtest/gtest.h>

// Only where the window runtime is built: the banner's strip is the render layer's.
#ifdef SKYRUN_HAVE_WINDOW

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ads/AdSdks.h"
#include "ads/HouseAds.h"
#include "engine/core/engine.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui_items.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/ad_overlay.h"
#include "engine/ui/ui.h"
#include "support/process.h"
#include "child_folders.h"
#include "window_support.h"
#include "support/ui_shown.h"

using namespace engine;

namespace {

// 16:9 from the smallest to 4K, and two taller ones.
const vec2 kWindows[] = {{800, 450},   {960, 540},   {1280, 720}, {1366, 768}, {1600, 900},
                         {1920, 1080}, {2560, 1440}, {3840, 2160}, {1280, 800}, {1920, 1200}};

struct Screen {
    const char* name;
    std::function<void(Engine&)> open;  // from the settled main menu
};

void click(const std::string& path) {
    std::string err;
    if (!press_button(path, &err)) ADD_FAILURE() << err;
}

const Screen kScreens[] = {
    {"main menu", [](Engine&) {}},
    {"level selection", [](Engine& e) { click("Canvas/Mainmenu/btnPlay"); e.run_for(3); }},
    {"help", [](Engine& e) { click("Canvas/Mainmenu/btnHelp"); e.run_for(1); }},
    {"settings", [](Engine& e) { click("Canvas/Mainmenu/btnSettings"); e.run_for(1); }},
    {"exit dialog", [](Engine& e) { click("Canvas/Mainmenu/btnExit"); e.run_for(1); }},
    {"rate us", [](Engine& e) { e.find_object("RateCanvas/rate_Us_Panel")->set_active(true); e.run_for(1); }},
};

using skyrun_test::shown_to_the_player;

class SafeAreaScreens : public ::testing::Test {
protected:
    void SetUp() override {
        set_prefs(std::make_unique<MemoryPrefStore>());
        set_platform(nullptr);
        engine_ = std::make_unique<Engine>();
        std::string err;
        ASSERT_TRUE(engine_->load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    }
    void TearDown() override {
        engine_.reset();
        ads::AdSdks::reset();
    }
    void open(const Screen& screen) {
        std::string err;
        // The consent screen brings the ad SDK, which stays for the scenes after it.
        ASSERT_TRUE(engine_->load_scene_now("Consent", &err)) << err;
        engine_->run_for(0.5);
        ASSERT_TRUE(engine_->load_scene_now("MainMenu", &err)) << err;
        engine_->run_for(4);  // the banner loads; the menu's buttons slide into place
        screen.open(*engine_);
        ASSERT_TRUE(ads::house_ads() && ads::house_ads()->banner_visible()) << screen.name << ": no banner up";
        // With no window open the layout keeps clear of the strip all the same.
        ASSERT_FLOAT_EQ(ui_safe_insets().top, render::kBannerHeight) << screen.name;
    }
    std::unique_ptr<Engine> engine_;
};

TEST_F(SafeAreaScreens, NoTitleOrControlSitsUnderTheBannerOrOffTheWindow) {
    for (const Screen& screen : kScreens) {
        open(screen);
        if (HasFatalFailure()) return;
        for (vec2 window : kWindows) {
            const std::string where = std::string(screen.name) + " at " + std::to_string(int(window.x)) + "x" +
                                      std::to_string(int(window.y));
            const float strip = render::kBannerHeight * canvas_scale({1280, 720}, window);
            int checked = 0;
            for (const UiItem& it : collect_ui_items(window)) {
                if (it.alpha <= 0.002f || !shown_to_the_player(*it.object)) continue;
                const UiRect r = it.layout.to_window(it.rect);
                const std::string what = where + ": " + it.object->path();
                EXPECT_GE(r.min.y, strip - 0.5f) << what << " reaches under the banner";
                EXPECT_LE(r.max.y, window.y + 0.5f) << what << " runs off the bottom";
                EXPECT_GE(r.min.x, -0.5f) << what << " runs off the left";
                EXPECT_LE(r.max.x, window.x + 0.5f) << what << " runs off the right";
                ++checked;
            }
            EXPECT_GE(checked, 3) << where << ": the screen is not up";
        }
    }
}

// The same keys, headless and in a window, end on the same screen with the same labels: the
// headless run lays out clear of the banner as the window does, so the arrows there reach
// what they reach for a player. In level selection Down then Left goes from level 1 to level
// 4 and on to the nearest button that way, which the banner's strip decides.
class SafeAreaRuns : public ::testing::Test {
protected:
    void TearDown() override { skyrun_render_test::remove_child_folders(); }
};

TEST_F(SafeAreaRuns, TheSameKeysEndOnTheSameScreenHeadlessAndInAWindow) {
    SKYRUN_NEEDS_XVFB();
    const std::string dir = skyrun_test::temp_dir("same_keys");
    const std::string script = dir + "/keys.json";
    skyrun_test::write_text(script, R"({"steps": [
        {"at": 1, "down": "Return"}, {"at": 1.1, "up": "Return"},
        {"at": 8, "down": "Return"}, {"at": 8.1, "up": "Return"},
        {"at": 11, "down": "Down"}, {"at": 11.1, "up": "Down"},
        {"at": 11.5, "down": "Left"}, {"at": 11.6, "up": "Left"},
        {"at": 12, "down": "Return"}, {"at": 12.1, "up": "Return"}]})");
    const skyrun_render_test::EnvChanges env = {
        {"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"}, {"SDL_AUDIODRIVER", "dummy"}};
    auto play = [&](const std::string& mode) {
        std::vector<std::string> argv = {SKYRUN_BINARY, "--data-dir", dir + "/" + mode, "--script", script,
                                         "--seconds", "14", "--report", dir + "/" + mode + ".json"};
        if (mode == "headless") argv.insert(argv.begin() + 1, "--headless");
        const auto r = skyrun_render_test::run(argv, env);
        EXPECT_EQ(r.status, 0) << mode << ":\n" << r.err;
        return nlohmann::json::parse(skyrun_test::read_text(dir + "/" + mode + ".json"), nullptr, false);
    };
    const auto headless = play("headless"), window = play("window");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_FALSE(headless.is_discarded());
    ASSERT_FALSE(window.is_discarded());
    EXPECT_EQ(headless["scene"], "MainMenu");
    EXPECT_EQ(window["scene"], headless["scene"]);
    EXPECT_EQ(window["texts"], headless["texts"]);
    EXPECT_TRUE(headless["texts"].contains("Canvas/Mainmenu/btnPlay/Text") ||
                headless["texts"].contains("Canvas/LevelSelection/Title"))
        << headless["texts"];
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
