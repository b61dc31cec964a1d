// The street tile renderer over eastern China, where every tile is warped: one
// whole render (service tiles answered at once from memory, the warp on a
// worker) and the warp alone, at zoom 10 and 15.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <numbers>

#include "config/asset_paths.h"
#include "map/tiles/coverage_ring.h"
#include "map/tiles/street_tile_renderer.h"
#include "map/tiles/street_tile_warp.h"

namespace {

using varnek::StreetTileRenderer;
using varnek::TileCoordinates;

// Qt keeps references to argc and argv for the application's whole life, so they are static too.
// The platform must be set before the application is constructed; later calls return the same
// object.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_street_tiles";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Gives nullopt when the asset cannot be opened. The render benchmark hands this function itself
// to the renderer, while the warp benchmark calls it and skips on nullopt.
std::optional<std::vector<varnek::CoverageRing>> shippedRings() {
    application();  // the assets lie beside the program
    QFile file(varnek::asset_paths::assetPath(QStringLiteral("Resource/ditu-gcj-coverage.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return varnek::coverage_ring::parse(file.readAll());
}

// A service tile with streets on it, so the sampling reads varied pixels.
QImage serviceTile() {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x2B, 0x3A, 0x4A));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x6C, 0x7A, 0x89), 3));
    // i runs 0, 37, ... 222, which makes seven slanted and seven vertical lines.
    for (int i = 0; i < 256; i += 37) {
        painter.drawLine(0, i, 256, 255 - i);
        painter.drawLine(i, 0, i, 256);
    }
    return image;
}

// Shanghai's tile at the zoom.
TileCoordinates shanghai(int zoom) {
    // Web Mercator tile numbering with n tiles a side. At zoom 10, n is 1,024: x = 301.47 / 360 *
    // 1,024 = 857.5 and y = 0.4086 * 1,024 = 418.4, cut to tile 857, 418.
    const double n = std::ldexp(1.0, zoom);
    const double sine = std::sin(31.23 * std::numbers::pi / 180.0);
    const double y = 0.5 - std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi);
    return {int((121.47 + 180.0) / 360.0 * n), int(y * n), zoom};
}

void BM_RenderStreetTile(benchmark::State& state) {
    application();
    StreetTileRenderer renderer(shippedRings);
    const QImage service = serviceTile();
    // The coroutine reads the image from the lambda's own capture, so the decoder has to outlive
    // each task it starts; that is why it stands outside the loop.
    const StreetTileRenderer::TileDecoder decoder =
        [service](TileCoordinates) -> QCoro::Task<std::optional<QImage>> { co_return service; };
    const TileCoordinates tile = shanghai(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QCoro::Task<std::optional<QImage>> task = renderer.render(tile, decoder);
        // The worker's result comes back through this thread's event loop, so the wait has to keep
        // processing events instead of blocking.
        while (!task.isReady()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        benchmark::DoNotOptimize(task);
    }
}
// Real time, because the CPU time of this thread would leave out the warp on the worker.
BENCHMARK(BM_RenderStreetTile)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarpStreetTile(benchmark::State& state) {
    const std::optional<std::vector<varnek::CoverageRing>> rings = shippedRings();
    if (!rings) {
        state.SkipWithError("no coverage asset");
        return;
    }
    const TileCoordinates tile = shanghai(static_cast<int>(state.range(0)));
    // These pointers refer into rings, which must stay alive and unchanged while they are used.
    // Every ring is passed on, without a test against the tile.
    std::vector<const varnek::CoverageRing*> touching;
    for (const varnek::CoverageRing& ring : *rings) {
        touching.push_back(&ring);
    }
    const std::optional<varnek::StreetTileMesh> mesh =
        varnek::street_tile_warp::meshFor(tile, touching);
    // Without a mesh there is nothing to warp, and the dereferences below need one.
    if (!mesh) {
        state.SkipWithError("the tile is not warped");
        return;
    }
    // Both corner tiles are part of the range, hence the + 1: corners (5, 7) and (6, 8) span 2 * 2
    // = 4 tiles.
    const int count = (mesh->lastTile.x() - mesh->firstTile.x() + 1) *
                      (mesh->lastTile.y() - mesh->firstTile.y() + 1);
    // One image fills all the slots; QImage copies share their pixels, so memory does not grow
    // with the count.
    const std::vector<std::optional<QImage>> tiles(count, serviceTile());
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnek::street_tile_warp::warp(*mesh, tiles));
    }
    state.counters["service_tiles"] = count;
}
BENCHMARK(BM_WarpStreetTile)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace
