// Latency of the regional intensity forecast for an M7 event 10 km deep.
//
// The cold figures are the process's first call; run one at a time for them:
//   bench_core_forecast --benchmark_filter='Cold/2000/'
//   bench_core_forecast --benchmark_filter='FirstAfterCoreNew/2000/'
// The second is what the application's first early warning pays: it makes its
// core handle at start-up, and the first forecast follows.
//
// A request of the usual shape is read straight into records the export keeps
// from call to call; BM_ForecastReadRequestTree shows what reading through a tree
// of values costs, which depends on how glibc hands memory back between calls
// (compare with GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "api/forecast_request.h"
#include "json/direct_reader.h"
#include "json/schema.h"
#include "seismic/forecast.h"
#include "varnek_core.h"

namespace {

namespace forecast = varnek_core::seismic::forecast;

constexpr double kMjma = 7.0;
constexpr double kDepthKm = 10.0;
constexpr double kEpicenterLon = 140.0;
constexpr double kEpicenterLat = 35.0;

enum Shape : std::int64_t {
    kOnePoint = 0,  // what the application sends: one site, no outline, no centroid
    kOutlined = 1,  // three sites and an outline of 48 positions
};

// Regions spread over an area the size of Japan's warning regions around the
// epicentre, with site amplifications of ordinary ground.
std::vector<forecast::ForecastRegion> make_regions(std::size_t count, Shape shape) {
    std::mt19937 random(20240101);
    std::uniform_real_distribution<double> offset(-6.0, 6.0);
    std::uniform_real_distribution<double> arv(0.6, 2.4);
    std::vector<forecast::ForecastRegion> regions(count);
    for (std::size_t i = 0; i < count; ++i) {
        forecast::ForecastRegion& region = regions[i];
        region.code = std::to_string(100000 + i);
        region.name = "地域" + std::to_string(i);
        const double lon = kEpicenterLon + offset(random);
        const double lat = kEpicenterLat + offset(random);
        const int sites = shape == kOnePoint ? 1 : 3;
        for (int k = 0; k < sites; ++k) {
            region.points.push_back({lon + 0.05 * k, lat - 0.05 * k, arv(random)});
        }
        if (shape == kOutlined) {
            forecast::Ring ring;
            for (int k = 0; k < 48; ++k) {
                ring.push_back({lon + 0.001 * k, lat + 0.001 * (k % 7)});
            }
            region.polygons.push_back({ring});
        }
    }
    return regions;
}

std::string request_text(std::vector<forecast::ForecastRegion> regions) {
    return varnek_core::json::write_document(varnek_core::api::varnek_forecast_jma::Req{
        kMjma, kDepthKm, kEpicenterLon, kEpicenterLat, std::move(regions)});
}

void run_export(benchmark::State& state) {
    const auto regions =
        make_regions(static_cast<std::size_t>(state.range(0)), static_cast<Shape>(state.range(1)));
    const std::string request = request_text(regions);
    for (auto _ : state) {
        char* answer = varnek_forecast_jma(request.data(), request.size());
        benchmark::DoNotOptimize(answer);
        varnek_free_string(answer);
    }
    state.counters["request_kB"] = static_cast<double>(request.size()) / 1024.0;
}

// The first call of the process: starts the pool.
void BM_ForecastExportCold(benchmark::State& state) {
    run_export(state);
}
BENCHMARK(BM_ForecastExportCold)
    ->ArgsProduct({{200, 2000}, {kOnePoint}})
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// The first call after the handle is made, at once, as the worst case of a
// start-up that is followed by an early warning.
void BM_ForecastExportFirstAfterCoreNew(benchmark::State& state) {
    const std::string request = request_text(
        make_regions(static_cast<std::size_t>(state.range(0)), static_cast<Shape>(state.range(1))));
    Core* const core = varnek_core_new();
    for (auto _ : state) {
        char* answer = varnek_forecast_jma(request.data(), request.size());
        benchmark::DoNotOptimize(answer);
        varnek_free_string(answer);
    }
    varnek_core_free(core);
}
BENCHMARK(BM_ForecastExportFirstAfterCoreNew)
    ->ArgsProduct({{200, 2000}, {kOnePoint}})
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// Request text in, answer text out.
void BM_ForecastExportPool(benchmark::State& state) {
    run_export(state);
}
BENCHMARK(BM_ForecastExportPool)
    ->ArgsProduct({{200, 2000}, {kOnePoint, kOutlined}})
    ->Unit(benchmark::kMicrosecond);

void BM_ForecastExportOneThread(benchmark::State& state) {
    const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    run_export(state);
}
BENCHMARK(BM_ForecastExportOneThread)
    ->ArgsProduct({{200, 2000}, {kOnePoint, kOutlined}})
    ->Unit(benchmark::kMicrosecond);

// Reading the request alone, on the caller's thread, as the export does: into
// records kept from the previous call.
void BM_ForecastReadRequest(benchmark::State& state) {
    const std::string request = request_text(
        make_regions(static_cast<std::size_t>(state.range(0)), static_cast<Shape>(state.range(1))));
    varnek_core::api::varnek_forecast_jma::Req req;
    for (auto _ : state) {
        varnek_core::json::read_request(request, req);
        benchmark::DoNotOptimize(req.regions.data());
    }
}
BENCHMARK(BM_ForecastReadRequest)
    ->ArgsProduct({{200, 2000}, {kOnePoint, kOutlined}})
    ->Unit(benchmark::kMicrosecond);

// The same through the tree of values, which requests of unusual shapes take.
void BM_ForecastReadRequestTree(benchmark::State& state) {
    const std::string request = request_text(
        make_regions(static_cast<std::size_t>(state.range(0)), static_cast<Shape>(state.range(1))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            varnek_core::json::read_document<varnek_core::api::varnek_forecast_jma::Req>(request));
    }
}
BENCHMARK(BM_ForecastReadRequestTree)
    ->ArgsProduct({{200, 2000}, {kOnePoint, kOutlined}})
    ->Unit(benchmark::kMicrosecond);

// The estimate and ordering alone, without reading and writing JSON.
void run_compute(benchmark::State& state) {
    const auto regions = make_regions(static_cast<std::size_t>(state.range(0)), kOnePoint);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            forecast::forecast_jma_regions(kMjma, kDepthKm, kEpicenterLon, kEpicenterLat, regions));
    }
}

void BM_ForecastComputePool(benchmark::State& state) {
    run_compute(state);
}
BENCHMARK(BM_ForecastComputePool)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ForecastComputeOneThread(benchmark::State& state) {
    const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    run_compute(state);
}
BENCHMARK(BM_ForecastComputeOneThread)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
