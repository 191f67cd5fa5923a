// The window runtime and the size of its window: the UI lays out, and the frame is drawn, on
// the size the window has now (after a resize, fullscreen, or a window manager that says so
// late); and the "Paused" screen while the window's lost focus has paused the game.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <SDL.h>
#include <stb_image.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/look/environment.h"
#include "engine/platform/live_settings.h"
#include "engine/input/player_devices.h"
#include "engine/ui/ui_items.h"
#include "engine/ui/ui_layout.h"
#include "engine/platform/platform.h"
#include "engine/render/runtime.h"
#include "engine/ui/ui.h"
#include "support/process.h"
#include "child_folders.h"
#include "picture.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace engine;
using namespace engine::render;
using namespace skyrun_render_test;

namespace {

bool red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }

class WindowScreenTest : public WindowTest {
protected:
    WindowScreenTest() { title = "Skyrun screen test " + std::to_string(getpid()); }
    void TearDown() override {
        WindowTest::TearDown();
        remove_child_folders();
    }
    // A dark sky and a red Exit button in the top-right corner (80 in and 60 down, 120x70).
    Button& scene_with_exit_button() {
        Scene& s = engine->active_scene();
        s.create_object("Camera").add_component<Camera>();
        auto& env = s.create_object("Env").add_component<Environment>();
        env.sky_color = env.fog_color = {0.1f, 0.1f, 0.3f, 1};
        GameObject& canvas = s.create_object("Canvas");
        canvas.add_component<Canvas>();
        GameObject& exit = s.create_object("Exit", &canvas);
        auto& r = exit.add_component<RectTransform>();
        r.anchor_min = r.anchor_max = {1, 1};
        r.anchored_position = {-80, -60};
        r.size = {120, 70};
        exit.add_component<Image>().color = {1, 0, 0, 1};
        return exit.add_component<Button>();
    }
    // Where the Exit button is on a window of this size, by the sums (no banner up here).
    static vec2 exit_centre(vec2 window) {
        const float s = canvas_scale({1280, 720}, window);
        return {window.x - 80 * s, 60 * s};
    }
    // Where the layout every UI pass uses puts it.
    vec2 laid_out_exit(vec2 window) {
        for (const UiItem& it : collect_ui_items(window))
            if (it.object->name == "Exit") return it.layout.to_window(it.rect.center());
        ADD_FAILURE() << "no Exit item";
        return {};
    }
    // Events only, no frame: what the window's own events do.
    // The X server answers in its own time, the more so on a busy machine: wait on the clock
    // (up to 10 s), not on a count of quick loops.
    void pump_until_view(vec2 want) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (player_devices().view_size() != want && std::chrono::steady_clock::now() < until) {
            rt->pump_events();
            rt->present();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool wait_for_size(vec2 want) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rt->window_size() != want && std::chrono::steady_clock::now() < until) frames(1);
        return rt->window_size() == want;
    }
};

TEST_F(WindowScreenTest, AfterAResizeTheUiIsLaidOutDrawnAndClickedOnTheNewSize) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    open_window();
    Button& exit = scene_with_exit_button();
    int clicks = 0;
    exit.on_click.listeners.push_back([&] { ++clicks; });
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    ASSERT_EQ(rt->window_size(), vec2(1280, 720));

    rt->set_window_size(960, 540);
    // The window says so in its events: the keyboard's focus has the new size before the
    // next input phase runs.
    pump_until_view({960, 540});
    ASSERT_EQ(rt->window_size(), vec2(960, 540)) << "the window was never resized";
    EXPECT_EQ(player_devices().view_size(), vec2(960, 540));
    frames(2);
    const vec2 at = exit_centre({960, 540});
    const vec2 laid = laid_out_exit(rt->window_size());
    EXPECT_NEAR(laid.x, at.x, 0.5f);
    EXPECT_NEAR(laid.y, at.y, 0.5f);
    Picture p(shot());
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width(), 960);
    EXPECT_EQ(p.height(), 540);
    EXPECT_TRUE(red(p.at(at))) << "no button at the new top-right corner";
    EXPECT_FALSE(red(p.at({at.x - 120, at.y}))) << "the button is drawn at its old size";
    // A real click where it is drawn now presses it.
    run({"xdotool", "mousemove", "--window", wid, std::to_string(int(at.x)), std::to_string(int(at.y)), "click", "1"});
    for (int i = 0; i < 30 && clicks == 0; ++i) frames(1);
    EXPECT_EQ(clicks, 1);
}

// A window manager that reports a switch late: the runtime reads the size through a source
// every frame, so the frame after the source has the new size is laid out and drawn on it,
// with nothing kept from before.
TEST_F(WindowScreenTest, TheFrameFollowsTheSizeSourceFromTheFrameItChanges) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    scene_with_exit_button();
    auto source = std::make_shared<FixedWindowSize>(vec2(1280, 720));
    rt->set_size_source(source);
    frames(3);
    {
        Picture p(shot());
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.width(), 1280);
        EXPECT_TRUE(red(p.at(exit_centre({1280, 720}))));
    }
    for (vec2 size : {vec2(960, 540), vec2(800, 450), vec2(1280, 720)}) {
        source->set(size);  // the switch is known from here on
        frames(1);
        EXPECT_EQ(rt->window_size(), size);
        EXPECT_EQ(player_devices().view_size(), size);
        const vec2 laid = laid_out_exit(rt->window_size());
        EXPECT_NEAR(laid.x, exit_centre(size).x, 0.5f);
        Picture p(shot());
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.width(), static_cast<int>(size.x));
        EXPECT_EQ(p.height(), static_cast<int>(size.y));
        EXPECT_TRUE(red(p.at(exit_centre(size)))) << size.x << "x" << size.y;
    }
    rt->set_size_source(nullptr);  // back to the window's own
    frames(1);
    EXPECT_EQ(rt->window_size(), vec2(1280, 720));
}

// F11 and the fullscreen setting: the layout follows the size the window reports as soon as
// the switch is asked for (no old size kept), and ends on the screen's size. The X server
// takes its own time to resize, more so on a busy machine, so the end is waited for on the
// clock. This display has no window manager to resize the window itself, so the drawn frame
// is checked through a size source above.
TEST_F(WindowScreenTest, F11AndTheFullscreenSettingLayTheUiOutOnTheScreensSizeAtOnce) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    for (const bool by_key : {true, false}) {
        open_window(960, 540);
        scene_with_exit_button();
        ASSERT_TRUE(wait_for_size({960, 540}));
        frames(2);  // the devices hear of the size in an input phase
        ASSERT_EQ(player_devices().view_size(), vec2(960, 540));
        SDL_DisplayMode desktop;
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
        const vec2 screen{static_cast<float>(desktop.w), static_cast<float>(desktop.h)};
        ASSERT_NE(screen, vec2(960, 540)) << "the screen is the window's size: nothing to see";
        if (by_key) {
            // Only the key needs the window found and focused; the setting goes straight in.
            const std::string wid = window_id();
            ASSERT_FALSE(wid.empty());
            run({"xdotool", "windowfocus", "--sync", wid});
            run({"xdotool", "key", "F11"});
        } else {
            Settings s = live_settings();
            s.window.fullscreen = true;
            apply_settings(s);
            // At once, before any frame: the layout is on what the window says now.
            EXPECT_EQ(player_devices().view_size(), rt->window_size()) << "the setting";
        }
        pump_until_view(screen);
        const std::string how = by_key ? "F11" : "the setting";
        EXPECT_EQ(rt->window_size(), screen) << how;
        EXPECT_EQ(player_devices().view_size(), screen) << how;
        const vec2 laid = laid_out_exit(rt->window_size());
        EXPECT_NEAR(laid.x, exit_centre(screen).x, 0.5f) << how;
        EXPECT_NEAR(laid.y, exit_centre(screen).y, 0.5f) << how;
        rt->detach();
        engine.reset();
        rt.reset();
    }
}

// Losing focus pauses the game and says so over everything; focus back, a click takes the
// screen away. With pausing turned off in the settings nothing is drawn over the game.
TEST_F(WindowScreenTest, APausedScreenIsUpWhileTheWindowHasLostFocus) {
    SKYRUN_NEEDS_XVFB();
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    open_window();
    Scene& sc = engine->active_scene();
    sc.create_object("Camera").add_component<Camera>();
    auto& env = sc.create_object("Env").add_component<Environment>();
    env.sky_color = env.fog_color = {0.3f, 0.6f, 0.9f, 1};
    const std::string wid = window_id();
    ASSERT_FALSE(wid.empty());
    auto focus = [&](bool on) {
        run(on ? std::vector<std::string>{"xdotool", "windowfocus", "--sync", wid}
               : std::vector<std::string>{"xdotool", "windowfocus", "0"});  // focus to nobody
        for (int i = 0; i < 30 && rt->focused() != on; ++i) frames(1);
        return rt->focused() == on;
    };
    const vec2 corner{60, 660}, words_a{340, 250}, words_b{940, 420};  // sky; where "Paused" is written
    ASSERT_TRUE(focus(true));
    Picture before(shot());
    ASSERT_TRUE(before.ok());
    const Rgb sky = before.at(corner);
    EXPECT_GT(sky.b, 150);
    EXPECT_EQ(before.bright(words_a, words_b, 200), 0);

    ASSERT_TRUE(focus(false));
    ASSERT_TRUE(rt->paused_by_focus());
    Picture paused(shot());
    ASSERT_TRUE(paused.ok());
    // Dimmed everywhere, the words in white over the middle.
    EXPECT_LT(paused.at(corner).b, sky.b / 2);
    EXPECT_GT(paused.bright(words_a, words_b, 200), 2000);

    ASSERT_TRUE(focus(true));
    // Still paused until the click or key the screen asks for.
    frames(5);
    EXPECT_TRUE(rt->paused_by_focus());
    run({"xdotool", "mousemove", "--window", wid, "640", "360", "click", "1"});
    for (int i = 0; i < 30 && rt->paused_by_focus(); ++i) frames(1);
    EXPECT_FALSE(rt->paused_by_focus());
    Picture back(shot());
    ASSERT_TRUE(back.ok());
    EXPECT_NEAR(back.at(corner).b, sky.b, 3);
    EXPECT_EQ(back.bright(words_a, words_b, 200), 0);

    // Pausing off: losing focus draws nothing over the game.
    Settings s = live_settings();
    s.window.pause_when_unfocused = false;
    apply_settings(s);
    ASSERT_TRUE(focus(false));
    EXPECT_FALSE(rt->paused_by_focus());
    Picture unpaused(shot());
    ASSERT_TRUE(unpaused.ok());
    EXPECT_NEAR(unpaused.at(corner).b, sky.b, 3);
    EXPECT_EQ(unpaused.bright(words_a, words_b, 200), 0);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
