// The tile client: a disk hit handed back to the UI thread, a burst of tiles
// fetched over HTTPS from the in-process tile stand-in, and a pruning run over
// a full cache folder, measured by the longest stall it causes on the UI thread.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

#include "clock/clock.h"
#include "map/tiles/tile_cache_file.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/tile_disk_cache.h"
#include "net/network_http_client.h"
#include "tile_standin.h"

namespace {

using varnek::TileClient;
using varnek::TileCoordinates;
using varnek::tile_standin::TileStandin;
using varnek::tile_standin::TileStandinIdentity;

// Static, since the application refers to argc and argv as long as it lives. Each benchmark calls
// this first, before it makes objects that need an event loop.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_tiles";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Runs the event loop until the task is done, without taking its result. There is no time limit: a
// task that never finishes keeps the benchmark here.
template <typename T>
void waitFor(const QCoro::Task<T>& task) {
    while (!task.isReady()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

struct TileBench {
    QTemporaryDir folder;
    TileStandin standin{TileStandinIdentity::throwaway()};
    std::unique_ptr<TileClient> client;

    TileBench() {
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates({standin.certificate()});
        client = std::make_unique<TileClient>(
            varnek::Clock::system(), std::make_unique<varnek::NetworkHttpClient>(trust),
            varnek::TileHosts{
                .street = standin.authority(), .jma = standin.authority(), .radar = {}},
            folder.path());
    }
};

void BM_DiskHitToBytes(benchmark::State& state) {
    application();
    TileBench bench;
    const TileCoordinates tile{1, 1, 3};
    waitFor(bench.client->image(QStringLiteral("ditu-dark"), tile));  // stored for a week
    for (auto _ : state) {
        QCoro::Task<std::optional<QByteArray>> task =
            bench.client->image(QStringLiteral("ditu-dark"), tile);
        waitFor(task);
    }
    if (bench.standin.requests().size() != 1) {
        state.SkipWithError("a disk hit went to the network");
    }
}
BENCHMARK(BM_DiskHitToBytes)->Unit(benchmark::kMicrosecond);

void BM_BurstOf100Tiles(benchmark::State& state) {
    application();
    TileBench bench;
    int zoom = 7;
    for (auto _ : state) {
        // New tiles every round, so each one is a real exchange.
        std::vector<QCoro::Task<std::optional<QByteArray>>> tasks;
        // The loop index is the tile's x and the round counter its y, starting at 7; the zoom
        // level stays 10. The modulo keeps y within that level's 1,024 rows.
        for (int i = 0; i < 100; ++i) {
            tasks.push_back(bench.client->image(QStringLiteral("wx-nowcast-20250101120000"),
                                                {i, zoom % 100, 10}));
        }
        // All 100 were requested before the first wait, so their exchanges can overlap; waiting in
        // turn adds no delay of its own.
        for (auto& task : tasks) {
            waitFor(task);
        }
        ++zoom;
    }
    // kIsRate divides the total by the elapsed time, which UseRealTime makes wall time: tiles per
    // second.
    state.counters["tiles"] =
        benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BurstOf100Tiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PruneFullFolder(benchmark::State& state) {
    application();
    QTemporaryDir folder;
    varnek::TileDiskCache cache(folder.path());
    constexpr int kFiles = 2'000;
    // 136,314,880 bytes over 2,000 files is 68,157 each after integer division, 880 bytes short of
    // 130 MiB in total.
    constexpr qint64 kFileBytes = 130ll * 1024 * 1024 / kFiles;
    qint64 longestStallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray content(kFileBytes, 't');
        for (int i = 0; i < kFiles; ++i) {
            // Names are the index padded with zeros to 64 characters. Only files that are gone get
            // written again, so a later round restores what the last prune removed, outside the
            // timing.
            QFile file(QDir(folder.path())
                           .filePath(QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0'))));
            if (!file.exists() && file.open(QIODevice::WriteOnly)) {
                file.write(content);
            }
        }
        state.ResumeTiming();
        // The UI thread keeps ticking while the worker prunes; the widest gap between ticks is the
        // stall.
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(1);
        // restart() returns the milliseconds since the last tick and begins the next gap. The
        // maximum lives outside the loop, so it spans all iterations.
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });
        // Ticking starts before prune() is called, so time that call spends on this thread widens
        // a gap as well. With a 1 ms interval, an undisturbed run reads about 1.
        ticker.start();
        QFuture<void> pruning = cache.prune();
        while (!pruning.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        ticker.stop();
    }
    state.counters["longest_ui_stall_ms"] = double(longestStallMs);
}
BENCHMARK(BM_PruneFullFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
