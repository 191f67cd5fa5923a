// Each of the game's twelve levels played headless for its full 200 s countdown: the
// "GamePlay" scene started at that level from a fresh in-memory store, the briefing
// closed, then frames of 1/60 s until 200 s of game time have passed. Timed is the frame
// loop only (the scene load is reported apart); "x_realtime" is game seconds per
// wall-clock second, to be read against the 400x target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"

namespace {

const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/../../scenes";
constexpr double kGameSeconds = 200;
constexpr double kFrame = 1.0 / 60;

void BM_LevelFor200Seconds(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double load_seconds = 0, run_seconds = 0, game_seconds = 0;
    long frames = 0;
    for (auto _ : state) {
        engine::debug_log().clear();
        engine::set_prefs(nullptr);
        engine::prefs().set_int("level", level);
        engine::prefs().set_int("levelUnlock", level);
        const auto t0 = std::chrono::steady_clock::now();
        engine::Engine e;
        std::string err;
        if (!e.load_build_order_file(kScenes + "/build.json", err) || !e.load_scene_now("GamePlay", &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        e.step(kFrame);
        if (!engine::press_button("Canvas/pnMission/Card/btnClose", &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Game time, not frames: a level that completes stops the clock at time scale 0.
        long n = 0;
        while (engine::time().now < kGameSeconds && n < 200000) {
            e.step(kFrame);
            ++n;
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double run = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(run);
        run_seconds += run;
        game_seconds += engine::time().now;
        load_seconds += std::chrono::duration<double>(t1 - t0).count();
        frames += n;
    }
    if (run_seconds <= 0 || frames == 0) return;
    state.counters["x_realtime"] = game_seconds / run_seconds;
    state.counters["us_per_frame"] = 1e6 * run_seconds / static_cast<double>(frames);
    state.counters["load_ms"] = 1000 * load_seconds / static_cast<double>(state.iterations());
    engine::set_prefs(nullptr);
}
BENCHMARK(BM_LevelFor200Seconds)->DenseRange(1, 12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// What a headless run does before its first frame (the build order read, every scene and
// the script checked), for a run of level 1 with a script of key steps.
void BM_PrepareHeadlessRun(benchmark::State& state) {
    engine::debug_log().set_capture(false);
    skyrun::Options opts;
    opts.scenes_dir = kScenes;
    opts.level = 1;
    opts.script = std::string(SKYRUN_FIXTURES_DIR) + "/bench/keys_level1.json";
    for (auto _ : state) {
        engine::set_prefs(nullptr);
        engine::Engine e;
        skyrun::RunStart start;
        if (skyrun::prepare_run(e, opts, "skyrun", start) != 0) {
            state.SkipWithError("the run could not be prepared");
            break;
        }
        benchmark::DoNotOptimize(start.steps.size());
    }
    engine::debug_log().set_capture(true);
}
BENCHMARK(BM_PrepareHeadlessRun)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
