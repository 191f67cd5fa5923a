// Loading and unloading a scene of 10,000 and of 100,000 objects, every one with an id:
// half are roots, each with one child. Load and unload should both grow with the object
// count, no faster; the run ends with the 100k/10k ratio of each, to be read against 10x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"

namespace {

struct Seconds {
    double load = 0;
    double unload = 0;
};
// Keyed by object count: each run of the benchmark stores its averages here, and main reads them
// once all runs are over.
std::map<int, Seconds> g_per_iteration;

// Builds objects / 2 roots with one child each, so 10000 gives ids r0 to r4999 and c0 to c4999.
// The count should be even, since an odd one would come out one object short.
std::string scene_text(int objects) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < objects / 2; ++i) {
        const std::string n = std::to_string(i);
        if (i) s += ",\n";
        s += "{\"name\": \"root" + n + "\", \"id\": \"r" + n + "\", \"position\": [1, 2, 3], \"children\": [" +
             "{\"name\": \"child\", \"id\": \"c" + n + "\", \"layer\": 5}]}";
    }
    return s + "]}";
}

void BM_SceneLoadAndUnload(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    // Built once, before the loop, so making the text is not part of any timing.
    const std::string text = scene_text(objects);
    double load = 0, unload = 0;
    for (auto _ : state) {
        engine::debug_log().clear();
        engine::Engine e;
        std::string err;
        // The lambda holds text and err by reference, which works because both outlive every load
        // made in this iteration.
        e.set_build_order({engine::SceneSource{"Big", "",
                                               [&](engine::Scene& s) {
                                                   if (!engine::SceneLoader::load_text(text, "big.json", s, err))
                                                       engine::log_error(err);
                                               }},
                           engine::SceneSource{"Empty", "", [](engine::Scene&) {}}});
        const auto t0 = std::chrono::steady_clock::now();
        // A parse failure inside the lambda lands in this same err, so err is checked as well as
        // the return value.
        if (!e.load_scene_now("Big", &err) || !err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        e.load_scene_now("Empty");  // unloads Big
        const auto t2 = std::chrono::steady_clock::now();
        load += std::chrono::duration<double>(t1 - t0).count();
        unload += std::chrono::duration<double>(t2 - t1).count();
        // Covers load and unload together; setting up the engine and its build order stays
        // outside.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    g_per_iteration[objects] = {load / n, unload / n};
    state.counters["load_ms"] = 1000 * load / n;
    state.counters["unload_ms"] = 1000 * unload / n;
    // For example, 0.05 s per iteration over 10000 objects comes to 5 microseconds each.
    state.counters["us_per_object"] = 1e6 * (load + unload) / n / objects;
}
BENCHMARK(BM_SceneLoadAndUnload)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto small = g_per_iteration.find(10000), large = g_per_iteration.find(100000);
    // A command-line filter may leave one size out, and a zero time cannot be divided by, so the
    // ratio is printed only when both entries are usable.
    if (small != g_per_iteration.end() && large != g_per_iteration.end() && small->second.load > 0 &&
        small->second.unload > 0)
        std::printf("100k/10k: load %.1fx, unload %.1fx (linear is 10x)\n", large->second.load / small->second.load,
                    large->second.unload / small->second.unload);
    return 0;
}
