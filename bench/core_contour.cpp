/*
 * Times iso-line extraction at level 0 on one synthetic grid, first as a direct C++ call and then
 * through the exported text interface. The grid is built once, on first use, and the export's JSON
 * is written from that same grid, so both benchmarks work on the same field.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "map/contour_json.h"
#include "varnek_core.h"

namespace {

using namespace varnek_core;

// A smooth 500 x 500 field with many closed iso-lines at level 0.
const map::contour::ScalarGrid& grid() {
    static const map::contour::ScalarGrid made = [] {
        map::contour::ScalarGrid g{500, 500, 120.0, 46.0, 0.04, 0.04, {}};
        g.values.reserve(g.rows * g.cols);
        for (std::size_t r = 0; r < g.rows; ++r) {
            for (std::size_t c = 0; c < g.cols; ++c) {
                // Values are pushed row by row, so row r, column c sits at r * cols + c; swapping
                // the loops would transpose the field.
                g.values.push_back(std::sin(0.05 * static_cast<double>(r)) *
                                   std::cos(0.07 * static_cast<double>(c)));
            }
        }
        return g;
    }();
    return made;
}

const std::string& grid_text() {
    static const std::string text = json::write_document(grid());
    return text;
}

void BM_ContourSegments(benchmark::State& state) {
    std::size_t segments = 0;
    for (auto _ : state) {
        const auto result = map::contour::contour_segments(grid(), 0.0);
        segments = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_ContourSegments)->Unit(benchmark::kMillisecond);

// The export with reading the grid's JSON and writing the segments.
void BM_ContourExport(benchmark::State& state) {
    for (auto _ : state) {
        char* result = varnek_contour(grid_text().data(), grid_text().size(), 0.0);
        benchmark::DoNotOptimize(result);
        // The answer is released inside the loop, so memory does not pile up over the iterations
        // and the release counts in the time.
        varnek_free_string(result);
    }
    state.counters["input_bytes"] = static_cast<double>(grid_text().size());
}
BENCHMARK(BM_ContourExport)->Unit(benchmark::kMillisecond);

}  // namespace
