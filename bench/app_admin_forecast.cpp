#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFuture>

#include <cstdlib>
#include <memory>

#include <qcoro/qcorotask.h>

#include "config/asset_paths.h"
#include "map/static_layers.h"
#include "native/native_core.h"
#include "seismology/admin_arv_table.h"
#include "services/aggregation/admin_intensity_forecast.h"

namespace {

using namespace varnek;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_admin_forecast";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void runUntil(const QFuture<void>& future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

// The shipped regions and amplification table, loaded once.
AdminIntensityForecast& shippedForecast() {
    static AdminIntensityForecast* forecast = [] {
        application();
        static StaticLayers layers(varnek::asset_paths::assetsDir());
        runUntil(layers.ensureAdminLoaded());
        static const AdminForecastSources sources{
            layers.adminRegions(), AdminArvTable::readFile(varnek::asset_paths::assetPath(
                                       QStringLiteral("Resource/admin_vs30_arv.json")))};
        auto* made = new AdminIntensityForecast(
            []() -> QCoro::Task<AdminForecastSources> { co_return sources; });
        runUntil(made->ensureReady());
        if (!made->ready()) {
            std::abort();
        }
        return made;
    }();
    return *forecast;
}

// M7 (about a hundred regions within reach) or M8 (all of them) at 10 km under Tokyo; `step`
// moves it by 0.0001 degrees so that every step is a new cache key.
EarthquakeEvent tokyoWarning(int step, double magnitude = 7.0) {
    EarthquakeEvent event;
    event.id = QStringLiteral("bench");
    event.latitude = 35.6895 + 0.0001 * (step % 100'000);
    event.longitude = 139.6917;
    event.depthKm = 10.0;
    event.magnitude = magnitude;
    return event;
}

// The benchmark's argument is the magnitude in tenths.
void computeEveryTime(benchmark::State& state) {
    AdminIntensityForecast& forecast = shippedForecast();
    const double magnitude = double(state.range(0)) / 10.0;
    int step = 0;
    qint64 regions = 0;
    for (auto _ : state) {
        const AdminIntensityForecast::Summary summary =
            forecast.summaryFor(tokyoWarning(++step, magnitude));
        regions = summary->regions.values.size();
        benchmark::DoNotOptimize(summary);
    }
    state.counters["regions_forecast"] = double(regions);
}

// The first forecast after the core is opened, as the program opens it at start-up: the
// first early warning the user waits for. Registered first, so that it runs before any other
// call of this process reaches the core.
void BM_FirstNativeForecast(benchmark::State& state) {
    AdminIntensityForecast& forecast = shippedForecast();
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = NativeCore::tryInit();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the native core cannot be opened");
            return;
        }
        benchmark::DoNotOptimize(forecast.summaryFor(tokyoWarning(-1, 8.0)));
    }
}
BENCHMARK(BM_FirstNativeForecast)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ComputeNativeCore(benchmark::State& state) {
    application();  // the core is looked for beside the executable
    if (!NativeCore::tryInit()) {
        state.SkipWithError("the native core cannot be opened");
        return;
    }
    computeEveryTime(state);
}
BENCHMARK(BM_ComputeNativeCore)->Arg(70)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_ComputeFormulaFallback(benchmark::State& state) {
    std::unique_ptr<NativeCore> core = NativeCore::replaceInstance(nullptr);
    computeEveryTime(state);
    NativeCore::replaceInstance(std::move(core));
}
BENCHMARK(BM_ComputeFormulaFallback)->Arg(70)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& state) {
    AdminIntensityForecast& forecast = shippedForecast();
    const EarthquakeEvent event = tokyoWarning(0);
    forecast.summaryFor(event);
    for (auto _ : state) {
        benchmark::DoNotOptimize(forecast.summaryFor(event));
    }
}
BENCHMARK(BM_CacheHit);

}  // namespace
