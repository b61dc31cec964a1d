#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "varnek_core.h"

namespace {

std::string read_table() {
    std::ifstream in(VARNEK_ASSETS_DIR "/js/traveltime.txt", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

const std::string& table_text() {
    static const std::string text = read_table();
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
        distance = distance > 1900.0 ? 0.0 : distance + 7.3;
        benchmark::DoNotOptimize(varnek_travel_time(core, 37.5, distance, 1));
    }
}
BENCHMARK(BM_TravelTime);

void BM_WaveRadius(benchmark::State& state) {
    Core* core = loaded_core();
    std::int64_t now = 0;
    for (auto _ : state) {
        now = now > 200'000 ? 0 : now + 1'337;
        benchmark::DoNotOptimize(varnek_wave_radius(core, 0, now, 37.5, 0));
    }
}
BENCHMARK(BM_WaveRadius);

}  // namespace
