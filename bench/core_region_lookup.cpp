#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "varnek_core.h"

namespace {

// A stand-in for a municipal map of Japan: 48 x 40 regions over 128..146E and
// 30..46N, each a 48-vertex outline with wavy edges that overlaps its neighbours
// a little, as real neighbouring outlines share their borders.
constexpr int kColumns = 48;
constexpr int kRows = 40;
constexpr double kWest = 128.0;
constexpr double kSouth = 30.0;
constexpr double kCellWidth = 18.0 / kColumns;
constexpr double kCellHeight = 16.0 / kRows;
constexpr int kVertices = 48;

std::string region_collection() {
    std::ostringstream out;
    out.precision(9);
    out << "{\"type\":\"FeatureCollection\",\"features\":[";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const double cx = kWest + (column + 0.5) * kCellWidth;
            const double cy = kSouth + (row + 0.5) * kCellHeight;
            out << (row || column ? "," : "")
                << "{\"type\":\"Feature\",\"properties\":{\"name\":\"区" << row << "-" << column
                << "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
            for (int k = 0; k <= kVertices; ++k) {
                const double angle = 2 * std::numbers::pi * (k % kVertices) / kVertices;
                const double wave = 0.75 + 0.08 * std::sin(5 * angle + row * 7 + column * 3);
                out << (k ? "," : "") << "[" << cx + wave * kCellWidth * std::cos(angle) << ","
                    << cy + wave * kCellHeight * std::sin(angle) << "]";
            }
            out << "]]}}";
        }
    }
    out << "]}";
    return out.str();
}

const std::string& region_text() {
    static const std::string text = region_collection();
    return text;
}

// Points spread over the covered area, some of them in no region at all.
std::vector<std::pair<double, double>> query_points() {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 1024; ++i) {
        points.emplace_back(kWest + std::fmod(i * 7.31, 18.0), kSouth + std::fmod(i * 3.77, 16.0));
    }
    return points;
}

void BM_LoadRegions(benchmark::State& state) {
    Core* core = varnek_core_new();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            varnek_core_load_regions(core, 4, region_text().data(), region_text().size()));
    }
    varnek_core_free(core);
    state.counters["regions"] = kColumns * kRows;
}
BENCHMARK(BM_LoadRegions)->Unit(benchmark::kMillisecond);

// The default rule searches one set: a single region lookup.
void BM_RegionLookup(benchmark::State& state) {
    Core* core = varnek_core_new();
    varnek_core_load_regions(core, 4, region_text().data(), region_text().size());
    const auto points = query_points();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [x, y] = points[next++ % points.size()];
        char* name = varnek_unify_hypo_center(core, x, y, "JMA", 3, "海域", 6);
        benchmark::DoNotOptimize(name);
        varnek_free_string(name);
    }
    varnek_core_free(core);
}
BENCHMARK(BM_RegionLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
