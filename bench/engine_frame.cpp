// Engine overhead: hook calls per frame, waiting routines, and scene-file loading.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"

using namespace engine;

namespace {

// A script whose hooks do almost nothing, so the time measured is the engine's.
class Spinner : public Component {
public:
    float angle = 0;
    int steps = 0;
    void on_frame() override { angle += 1.0f; }
    void on_physics_step() override { ++steps; }
};

class Waiter : public Component {
public:
    Routine Wait() { co_await wait_seconds(1e9); }
};

// What a level switch finds after frames of other work: nothing of the objects left in the
// caches. Writing through more than the last level cache holds puts the 1k and the 16k cases
// on the same footing; warm, the 1k case's objects (about 1 MB) still sit in the core's cache
// from being built, the 16k case's do not.
void evict_caches() {
    static std::vector<unsigned char> junk(96u << 20);
    for (size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<unsigned char>(junk[i] + 1);
    benchmark::DoNotOptimize(junk.data());
    benchmark::ClobberMemory();
}

// The switch-off and unload cases: 1k, 4k and 16k objects, warm or from cold caches.
void sizes(benchmark::internal::Benchmark* b, int cold) {
    b->ArgNames({"", "cold"})->Unit(benchmark::kMillisecond);
    for (int n : {1000, 4000, 16000}) b->Args({n, cold});
}
void warm_sizes(benchmark::internal::Benchmark* b) { sizes(b, 0); }
void cold_sizes(benchmark::internal::Benchmark* b) { sizes(b, 1); }

}  // namespace

SKYRUN_COMPONENT_AS(Spinner, "BenchSpinner") { t.field("angle", &Spinner::angle); }

// One frame of 1/50 s (exactly one physics step): 1,000 objects, each with a script that
// has frame and physics-step hooks. Reported per hook call as well.
static void BM_FrameOf1000Scripts(benchmark::State& state) {
    debug_log().set_capture(false);
    Engine e;
    for (int i = 0; i < 1000; ++i) e.active_scene().create_object("O" + std::to_string(i)).add_component<Spinner>();
    e.step(0.02);
    for (auto _ : state) e.step(0.02);
    // Two hooks per object per frame (frame + physics step) plus the late hook walk.
    state.counters["ns_per_hook"] =
        benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    debug_log().set_capture(true);
}
BENCHMARK(BM_FrameOf1000Scripts)->Unit(benchmark::kMicrosecond);

// A frame while 10,000 routines wait on game time.
static void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
    Engine e;
    auto& go = e.active_scene().create_object("Waiters");
    auto& w = go.add_component<Waiter>();
    for (int i = 0; i < 10000; ++i) w.start_routine(w.Wait());
    e.step(1.0 / 60);
    for (auto _ : state) e.step(1.0 / 60);
}
BENCHMARK(BM_FrameWith10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

// Reading and building a scene file of 1,000 objects, each with a transform and a script.
static void BM_LoadSceneOf1000Objects(benchmark::State& state) {
    std::ostringstream json;
    json << "{\"objects\": [";
    for (int i = 0; i < 1000; ++i) {
        if (i) json << ",";
        json << "{\"name\": \"O" << i << "\", \"position\": [" << i << ", 1, 2], \"rotation\": [0, " << i % 360
             << ", 0], \"components\": [{\"type\": \"BenchSpinner\", \"fields\": {\"angle\": " << i << "}}]}";
    }
    json << "]}";
    const std::string text = json.str();
    Engine e;
    for (auto _ : state) {
        Scene s("Bench", 0);
        std::string err;
        if (!SceneLoader::load_text(text, "bench.json", s, err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(s.roots().size());
    }
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

// Switching off N objects at once, each with one routine waiting: the routines stop with
// their objects. The 16k case over the 1k case should stay near 16x (no pass per object).
static void BM_DeactivateObjectsWithARoutineEach(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    debug_log().set_capture(false);
    std::unique_ptr<Engine> e;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        e = std::make_unique<Engine>();
        auto& root = e->active_scene().create_object("Root");
        for (int i = 0; i < n; ++i) {
            auto& w = e->active_scene().create_object("W" + std::to_string(i), &root).add_component<Waiter>();
            w.start_routine(w.Wait());
        }
        e->step(1.0 / 60);
        if (cold) evict_caches();
        state.ResumeTiming();
        root.set_active(false);
        e->step(1.0 / 60);
    }
    debug_log().set_capture(true);
    state.counters["objects"] = n;
}
BENCHMARK(BM_DeactivateObjectsWithARoutineEach)->Apply(warm_sizes);
BENCHMARK(BM_DeactivateObjectsWithARoutineEach)->Apply(cold_sizes)->Iterations(60);

// Unloading a scene of N static box colliders (a level's buildings and props): each leaves
// the physics world. The 16k case over the 1k case should stay near 16x.
static void BM_UnloadStaticColliders(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    debug_log().set_capture(false);
    std::ostringstream json;
    json << "{\"objects\": [";
    for (int i = 0; i < n; ++i) {
        if (i) json << ",";
        json << "{\"name\": \"B" << i << "\", \"position\": [" << (i % 128) * 3 << ", 0, " << (i / 128) * 3
             << "], \"components\": [{\"type\": \"BoxCollider\"}]}";
    }
    json << "]}";
    const std::string text = json.str();
    std::unique_ptr<Engine> e;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        e = std::make_unique<Engine>();
        e->set_build_order({{"Boxes", "", [&](Scene& s) {
                                 std::string err;
                                 if (!SceneLoader::load_text(text, "boxes.json", s, err)) state.SkipWithError(err.c_str());
                             }},
                            {"Empty", "", [](Scene&) {}}});
        std::string err;
        if (!e->load_scene_now("Boxes", &err)) state.SkipWithError(err.c_str());
        e->step(0.02);  // in the world
        if (cold) evict_caches();
        state.ResumeTiming();
        e->load_scene_now("Empty", &err);
        e->step(0.02);
    }
    debug_log().set_capture(true);
    state.counters["colliders"] = n;
}
BENCHMARK(BM_UnloadStaticColliders)->Apply(warm_sizes);
BENCHMARK(BM_UnloadStaticColliders)->Apply(cold_sizes)->Iterations(30);

BENCHMARK_MAIN();
