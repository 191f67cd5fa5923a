// Writing the report of a run whose device store holds 50k, 100k and 200k keys: the time
// should grow with the keys ("ms_per_100k_keys" stays about the same across the three).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"

namespace {

void BM_ReportOfStoreKeys(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    auto store = std::make_unique<engine::MemoryPrefStore>();
    char key[32];
    for (int i = 0; i < keys; ++i) {
        std::snprintf(key, sizeof key, "key/%06d", i);
        store->set_int(key, i);
    }
    engine::set_prefs(std::move(store));
    const std::string file = (std::filesystem::temp_directory_path() / "skyrun-bench-report.json").string();
    skyrun::Options opts;
    opts.report = file;
    engine::Engine e;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!skyrun::write_report(e, opts, "seconds")) state.SkipWithError("the report could not be written");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_100k_keys"] = 1e3 * seconds / static_cast<double>(state.iterations()) * 1e5 / keys;
    std::filesystem::remove(file);
    engine::set_prefs(nullptr);
}
BENCHMARK(BM_ReportOfStoreKeys)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
