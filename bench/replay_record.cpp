// What --record costs: level 4 flown by the autopilot for 60 s of game time, once plain and
// once recorded (every input noted, the bodies' poses summed every few frames, the file
// encoded at the end), in the same run. "overhead_ratio" is a recorded frame's wall time over
// a plain one's; "bytes_per_minute" is the recording's size per minute of play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/runner.h"
#include "autopilot/Autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/recording.h"
#include "engine/input/player_devices.h"
#include "engine/platform/prefs.h"

namespace {

const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/../../scenes";
constexpr double kFrame = 1.0 / 60;
constexpr long kFrames = 60 * 60;

// Seconds of wall time for the frames; `bytes` gets the recording's size when recording.
double fly(bool record, size_t& bytes, std::string& err) {
    engine::debug_log().clear();
    engine::set_prefs(nullptr);
    engine::prefs().set_int("level", 4);
    engine::Engine e;
    if (!e.load_build_order_file(kScenes + "/build.json", err)) return -1;
    e.subsystem<skyrun::ScriptPlayer>();
    engine::player_devices();
    e.subsystem<Autopilot>().engage();
    engine::Recording rec;
    engine::RunRecorder recorder(rec);
    if (record) engine::set_input_recorder(&recorder);
    if (!e.load_scene_now("GamePlay", &err)) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 1; i <= kFrames; ++i) {
        if (record) recorder.begin_frame(kFrame);
        e.step(kFrame);
        if (record && i % engine::kPoseCheckFrames == 0) recorder.set_poses(skyrun::pose_checksum(e));
    }
    if (record) bytes = engine::encode_recording(rec).size();
    const auto t1 = std::chrono::steady_clock::now();
    engine::set_input_recorder(nullptr);
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_RecordingOverhead(benchmark::State& state) {
    double plain = 0, recorded = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string err;
        const double p = fly(false, bytes, err);
        const double r = fly(true, bytes, err);
        if (p < 0 || r < 0) {
            state.SkipWithError(err.c_str());
            return;
        }
        plain += p;
        recorded += r;
        state.SetIterationTime(r);
    }
    if (plain <= 0) return;
    state.counters["overhead_ratio"] = recorded / plain;
    state.counters["bytes_per_minute"] = static_cast<double>(bytes) / (kFrames * kFrame / 60.0);
}
BENCHMARK(BM_RecordingOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
