/*
 * Times the grid index over the bounding boxes of a synthetic coastline, with building and
 * querying measured apart. The boxes, one per line, are made once and shared by both benchmarks;
 * the query benchmark builds its index before the loop, so only the search is timed.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "geo/bounds.h"
#include "map/spatial.h"
#include "map/viewport.h"
#include "synthetic_coastline.h"

namespace {

using namespace varnek_core;

const std::vector<geo::GeoBounds>& coastline_boxes() {
    static const std::vector<geo::GeoBounds> boxes = [] {
        std::vector<geo::GeoBounds> made;
        for (const geo::Line& line : varnek_bench::synthetic_coastline(100'000)) {
            // Starting from the empty box lets the first point set the bounds; a box starting at
            // 0, 0 would stretch from there to the coast.
            geo::GeoBounds box = geo::GeoBounds::empty();
            for (const geo::LonLat& point : line) {
                box.include(point.lon, point.lat);
            }
            made.push_back(box);
        }
        return made;
    }();
    return boxes;
}

void BM_GridIndexBuild(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(map::spatial::GridIndex::build(coastline_boxes()));
    }
    state.counters["features"] = static_cast<double>(coastline_boxes().size());
}
BENCHMARK(BM_GridIndexBuild)->Unit(benchmark::kMicrosecond);

// Query with the visible box of an 1280 x 800 view over Japan at several zooms.
void BM_GridIndexQuery(benchmark::State& state) {
    const auto index = map::spatial::GridIndex::build(coastline_boxes());
    const map::render::Viewport viewport{1280, 800, 135, 35, static_cast<double>(state.range(0))};
    // The view and its box depend only on the zoom argument, so all iterations of a run ask the
    // same question.
    const geo::GeoBounds visible = viewport.geo_bounds(8);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto result = index.query(visible);
        found = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    // The number of hits helps to read the times, as the visible box shrinks when the zoom grows.
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_GridIndexQuery)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
