#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <qcoro/qcorotask.h>

#include "config/asset_paths.h"
#include "io/json/balanced_json.h"

namespace {

using varnek::BalancedJson;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_balanced_json";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The largest document decoded on a worker: NOAA's tsunami coasts, 1.2 MB of GeoJSON.
const QByteArray& largestShippedDocument() {
    static const QByteArray bytes = [] {
        application();  // the assets lie beside the program
        QFile file(varnek::asset_paths::assetPath(
            QStringLiteral("Resource/noaa_tsunami_countries.geojson.gz")));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the NOAA tsunami coasts\n");
            std::abort();
        }
        return file.readAll();
    }();
    return bytes;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU time that the UI thread spends on one worker decode: handing the input over, waking,
// and taking the document back. The decode runs on the worker, and the document is freed after
// the clock stops: neither is counted.
void BM_UiThreadShareOfWorkerDecode(benchmark::State& state) {
    application();
    const QByteArray& bytes = largestShippedDocument();
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        bool done = false;
        nlohmann::json document;
        [](const QByteArray& input, nlohmann::json& into, bool& finished) -> QCoro::Task<void> {
            QCoro::Task<nlohmann::json> decoding = BalancedJson::decodeGzipJson(input);
            into = co_await decoding;
            finished = true;
        }(bytes, document, done);
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        state.SetIterationTime(threadCpuSeconds() - start);
        benchmark::DoNotOptimize(document.size());
    }
}
BENCHMARK(BM_UiThreadShareOfWorkerDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
