#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFuture>

#include <cstdlib>
#include <memory>

#include <qcoro/qcorotask.h>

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
        static StaticLayers layers(QStringLiteral(VARNEK_ASSETS_DIR));
        runUntil(layers.ensureAdminLoaded());
        static const AdminForecastSources sources{
            layers.adminRegions(), AdminArvTable::readFile(QStringLiteral(
                                       VARNEK_ASSETS_DIR "/Resource/admin_vs30_arv.json"))};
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

// M7 at 10 km under Tokyo; `step` moves it by 0.0001 degrees so that every
// step is a new cache key.
EarthquakeEvent tokyoWarning(int step) {
    EarthquakeEvent event;
    event.id = QStringLiteral("bench");
    event.latitude = 35.6895 + 0.0001 * (step % 100'000);
    event.longitude = 139.6917;
    event.depthKm = 10.0;
    event.magnitude = 7.0;
    return event;
}

void computeEveryTime(benchmark::State& state) {
    AdminIntensityForecast& forecast = shippedForecast();
    int step = 0;
    qint64 regions = 0;
    for (auto _ : state) {
        const AdminIntensityForecast::Summary summary = forecast.summaryFor(tokyoWarning(++step));
        regions = summary->regions.values.size();
        benchmark::DoNotOptimize(summary);
    }
    state.counters["regions_forecast"] = double(regions);
}

void BM_ComputeNativeCore(benchmark::State& state) {
    application();  // the core is looked for beside the executable
    if (!NativeCore::tryInit()) {
        state.SkipWithError("the native core cannot be opened");
        return;
    }
    computeEveryTime(state);
}
BENCHMARK(BM_ComputeNativeCore)->Unit(benchmark::kMillisecond);

void BM_ComputeFormulaFallback(benchmark::State& state) {
    std::unique_ptr<NativeCore> core = NativeCore::replaceInstance(nullptr);
    computeEveryTime(state);
    NativeCore::replaceInstance(std::move(core));
}
BENCHMARK(BM_ComputeFormulaFallback)->Unit(benchmark::kMillisecond);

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
