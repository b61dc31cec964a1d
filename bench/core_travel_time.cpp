/*
 * Times loading the travel-time table and the two lookups that rest on it, all through the
 * exported functions. The lookups share one loaded core that lives as long as the process, while
 * the load benchmark makes and frees its own.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core_assets.h"
#include "varnek_core.h"

namespace {

const std::string& table_text() {
    static const std::string text = read_asset("js/traveltime.txt");
    return text;
}

Core* loaded_core() {
    static Core* core = [] {
        Core* made = varnek_core_new();
        varnek_core_load_travel_table(made, table_text().data(), table_text().size());
        return made;
    }();
    return core;
}

void BM_LoadTravelTable(benchmark::State& state) {
    Core* core = varnek_core_new();
    // The same core is loaded again and again, so from the second iteration on a load meets a
    // table already in place.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            varnek_core_load_travel_table(core, table_text().data(), table_text().size()));
    }
    varnek_core_free(core);
}
BENCHMARK(BM_LoadTravelTable)->Unit(benchmark::kMillisecond);

void BM_TravelTime(benchmark::State& state) {
    Core* core = loaded_core();
    double distance = 0.0;
    for (auto _ : state) {
        // Distances step through 7.3, 14.6 and so on up to about 1905.3, then restart at 0, so the
        // lookup does not repeat one input.
        distance = distance > 1900.0 ? 0.0 : distance + 7.3;
        benchmark::DoNotOptimize(varnek_travel_time(core, 37.5, distance, 1));
    }
}
BENCHMARK(BM_TravelTime);

void BM_WaveRadius(benchmark::State& state) {
    Core* core = loaded_core();
    std::int64_t now = 0;
    for (auto _ : state) {
        // The time climbs in steps of 1,337 to 200,550, the first value above the limit, and then
        // returns to 0.
        now = now > 200'000 ? 0 : now + 1'337;
        benchmark::DoNotOptimize(varnek_wave_radius(core, 0, now, 37.5, 0));
    }
}
BENCHMARK(BM_WaveRadius);

}  // namespace
