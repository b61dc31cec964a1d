/*
 * Times the epicentre estimate through the exported functions for 5, 20 and 100 triggers. One core
 * with the travel-time table loaded is made on first use and kept for the rest of the process, and
 * the request text is ready before the loop starts, so neither is part of the figure.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core_assets.h"
#include "varnek_core.h"

namespace {

Core* loaded_core() {
    static Core* core = [] {
        Core* made = varnek_core_new();
        const std::string table = read_asset("js/traveltime.txt");
        varnek_core_load_travel_table(made, table.data(), table.size());
        return made;
    }();
    return core;
}

// Stations spread over about 3 x 3 degrees around an event at 140.3E 36.2N, with
// trigger times that grow with distance at roughly the P-wave speed.
std::string request(int triggers) {
    std::ostringstream out;
    // The stream's default of six digits would round the times: with 5 triggers the first reach is
    // about 0.674, and its time of about 1012.476 would become 1012.48.
    out.precision(10);
    out << "{\"depth_km\":30,\"triggers\":[";
    for (int i = 0; i < triggers; ++i) {
        const double angle = i * 2.399963;  // golden angle: an even spread
        // The square root spreads the stations evenly by area instead of crowding them at the
        // centre; reach stays between 0.2 and 1.7 degrees.
        const double reach = 0.2 + 1.5 * std::sqrt((i + 0.5) / triggers);
        const double latitude = 36.2 + reach * std::sin(angle);
        const double longitude = 140.3 + reach * std::cos(angle);
        out << (i ? "," : "") << "{\"latitude\":" << latitude << ",\"longitude\":" << longitude
            << ",\"time_s\":" << 1000.0 + reach * 111.0 / 6.0 << "}";
    }
    out << "]}";
    return out.str();
}

void BM_EstimateEpicenter(benchmark::State& state) {
    Core* core = loaded_core();
    const std::string req = request(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        char* answer = varnek_estimate_epicenter(core, req.data(), req.size());
        benchmark::DoNotOptimize(answer);
        varnek_free_string(answer);
    }
}
BENCHMARK(BM_EstimateEpicenter)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
