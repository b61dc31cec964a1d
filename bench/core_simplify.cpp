/*
 * Times line simplification on one line of 100,000 points, built on first use, with the tolerance
 * that belongs to each of four zooms. The number of points kept is reported beside the time.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "map/simplify.h"

namespace {

using namespace varnek_core;

const geo::Line& long_line() {
    static const geo::Line line = [] {
        geo::Line made;
        for (int i = 0; i < 100'000; ++i) {
            // x runs from 0 to 99.999; a ripple of height 0.01 rides on the main wave.
            const double x = i * 1e-3;
            made.push_back({x, std::sin(x) + 0.01 * std::sin(37 * x)});
        }
        return made;
    }();
    return line;
}

// The renderer's tolerance at the zoom given: 1.5 pixels at the equator.
void BM_SimplifyLine(benchmark::State& state) {
    // The tolerance halves with each zoom: about 0.53 at zoom 2 and 0.066 at 5, well above the
    // ripple's 0.01, but 0.0082 at 8 and 0.0005 at 12, below it.
    const double epsilon = 1.5 * 1.40625 / std::exp2(static_cast<double>(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state) {
        const geo::Line result = map::simplify::simplify_line(long_line(), epsilon);
        kept = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_SimplifyLine)->Arg(2)->Arg(5)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
