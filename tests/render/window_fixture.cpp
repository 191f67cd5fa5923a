/*
 * Opens the render runtime and attaches a fresh engine, steps the two together frame by frame, and
 * takes them down in the reverse order.
 */
#include "window_fixture.h"

#ifdef SKYRUN_HAVE_WINDOW

#include <unistd.h>

#include <chrono>

#include "engine/platform/live_settings.h"
#include "engine/platform/platform.h"
#include "window_support.h"

namespace skyrun_render_test {

void WindowTest::open_window(int width, int height) {
    engine::set_platform(nullptr);
    engine::Settings s;
    s.window.vsync = false;
    s.window.width = width;
    s.window.height = height;
    engine::live_settings() = s;
    engine::render::RuntimeConfig cfg;
    cfg.title = title;
    cfg.sound = false;
    std::string err;
    rt = engine::render::WindowRuntime::open(cfg, s, err);
    // A failed open returns from here only, leaving `engine` null, so callers must check for a
    // fatal failure before using it.
    ASSERT_TRUE(rt) << err;
    engine = std::make_unique<engine::Engine>();
    rt->attach(*engine);
}

void WindowTest::TearDown() {
    // Detach comes first, while the engine still exists; `rt` is null when the open failed.
    if (rt) rt->detach();
    engine.reset();
    rt.reset();
    engine::live_settings() = engine::Settings{};
    shots_.reset();
}

void WindowTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        rt->pump_events();
        engine->step(1.0 / 60);
        rt->present();
    }
}

std::string WindowTest::window_id() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        // Frames keep running so the window's events are handled during the wait.
        frames(1);
        auto r = run({"xdotool", "search", "--name", "^" + title + "$"});
        if (r.status == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
    }
    return {};
}

std::string WindowTest::shot() {
    if (!shots_) shots_.emplace("window_shots");
    const std::string path = shots_->path + "/frame" + std::to_string(shot_count_++) + ".png";
    // Draws without stepping, so game time stands still between shots.
    rt->draw();
    std::string err;
    EXPECT_TRUE(rt->save_screenshot(path, err)) << err;
    return path;
}

}  // namespace skyrun_render_test

#endif  // SKYRUN_HAVE_WINDOW
