// Frame time in a real window at 1280x720: a busy flying scene (some 170 objects, about a
// thousand mesh parts before culling, smoke, a mini-map and a HUD), the main menu, and a
// camera alone (the floor every frame pays); and a few levels of the game as they start. Each frame is the
// engine's step with its drawing, the buffer swap and a glFinish, so the software renderer's
// whole cost counts. Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_frame
// Reports the median and the 99th percentile of the frame times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/runtime.h"
#include "engine/ui/ui.h"
#include "progress/Preferences.h"

namespace {

void frame_times(benchmark::State& state, const std::string& scenes_dir, const std::string& scene, int level = 0) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
        return;
    }
    engine::debug_log().set_capture(false);
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    engine::set_platform(nullptr);
    engine::Settings settings;
    settings.window.vsync = false;
    engine::render::RuntimeConfig cfg;
    cfg.sound = false;
    std::string err;
    auto rt = engine::render::WindowRuntime::open(cfg, settings, err);
    if (!rt) {
        state.SkipWithError(err.c_str());
        return;
    }
    {
        engine::Engine e;
        if (level > 0) Preferences::Instance()->Level(level);
        if (!e.load_build_order_file(scenes_dir + "/build.json", err) || !e.load_scene_now(scene, &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        rt->attach(e);
        for (int i = 0; i < 90; ++i) {
            rt->pump_events();
            e.step(1.0 / 60);
            rt->present();
            // A level starts behind its briefing; the player closes it.
            if (level > 0 && i == 60) engine::press_button("Canvas/pnMission/Card/btnClose");
        }
        std::vector<double> ms;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            rt->pump_events();
            e.step(1.0 / 60);
            rt->finish();
            rt->present();
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) {
            state.counters["median_ms"] = ms[ms.size() / 2];
            state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.99))];
            state.counters["instances"] = rt->scene_stats().instances;
            state.counters["draw_calls"] = rt->scene_stats().draw_calls;
            state.counters["triangles"] = rt->scene_stats().triangles;
        }
        rt->detach();
    }
    engine::debug_log().set_capture(true);
}

void BM_BusyFlyingScene(benchmark::State& state) {
    frame_times(state, std::string(SKYRUN_SOURCE_DIR) + "/tests/render/scenes", "RenderDemo");
}
BENCHMARK(BM_BusyFlyingScene)->Unit(benchmark::kMillisecond)->Iterations(600);

// The floor: sky, clear, an empty UI pass and the swap.
void BM_CameraOnly(benchmark::State& state) {
    frame_times(state, std::string(SKYRUN_SOURCE_DIR) + "/tests/render/scenes", "CameraOnly");
}
BENCHMARK(BM_CameraOnly)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_MainMenu(benchmark::State& state) { frame_times(state, std::string(SKYRUN_SOURCE_DIR) + "/scenes", "MainMenu"); }
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

// A level of the game itself, as the player sees it after closing the briefing.
void BM_GamePlayLevel(benchmark::State& state) {
    frame_times(state, std::string(SKYRUN_SOURCE_DIR) + "/scenes", "GamePlay", static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GamePlayLevel)->Arg(1)->Arg(2)->Arg(9)->Arg(11)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(600);

BENCHMARK_MAIN();
