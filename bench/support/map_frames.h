#pragma once

// What the map page benchmarks share: a basemap of generated street-like tiles (fetching and
// warping real ones is app_tiles' and app_street_tiles' work), frames timed through the
// renderer and their percentiles as counters.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <memory>
#include <vector>

#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_image.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"

namespace varnek::bench_map {

inline const QSize kViewSize(1920, 1080);

inline QApplication& application(const char* programName) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A street-like tile drawn from its coordinates: water, a land block and a road grid, so the
// frames copy varied pixels as they would from the street service.
class GeneratedTile final : public TileImage {
public:
    explicit GeneratedTile(TileCoordinates tile) : m_tile(tile.wrapped()) {}

    bool sameImage(const TileImage& other) const override {
        const auto* generated = dynamic_cast<const GeneratedTile*>(&other);
        return generated != nullptr && generated->m_tile == m_tile;
    }
    size_t hash() const override { return qHash(m_tile); }
    QCoro::Task<TileImageLoad> load() const override { co_return TileImageLoad{draw(), {}}; }

private:
    QImage draw() const {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x1B, 0x2A, 0x3A));
        QPainter painter(&image);
        const int seed = (m_tile.x * 7 + m_tile.y * 13 + m_tile.z * 31) % 97;
        painter.fillRect(QRect(seed % 64, seed % 48, 160 + seed % 96, 180 - seed % 64),
                         QColor(0x2B, 0x3A, 0x4A));
        painter.setPen(QPen(QColor(0x6C, 0x7A, 0x89), 2));
        for (int i = seed % 37; i < 256; i += 37) {
            painter.drawLine(0, i, 256, 255 - i);
            painter.drawLine(i, 0, i, 256);
        }
        return image;
    }

    TileCoordinates m_tile;
};

class GeneratedTiles final : public TileProvider {
public:
    std::shared_ptr<const TileImage> imageFor(TileCoordinates tile) const override {
        return std::make_shared<GeneratedTile>(tile);
    }
};

// A page's map over the generated basemap at a view of the start camera's size, its tile layer
// following the controller's camera as under the page's widget; the page's own layers go in the
// scene's other slots.
struct GeneratedBasemapMap {
    GeneratedBasemapMap(const MapCamera& start, int minZoom, int maxZoom, const QColor& background)
        : controller(start, minZoom, maxZoom),
          tiles(scene, controller,
                TileLayerOptions{.provider = std::make_shared<GeneratedTiles>(),
                                 .minZoom = double(minZoom),
                                 .maxZoom = double(maxZoom),
                                 .minNativeZoom = minZoom,
                                 .maxNativeZoom = maxZoom}) {
        scene.setBackground(background);
        controller.setViewSize(start.size(), 1.0);
        scene.setLayers(MapSlot::StreetBasemap, {tiles.drawing()});
    }
    // Moves the camera and lets the tiles it asks for arrive.
    void moveTo(const MapCamera& camera) {
        controller.move(camera.center(), camera.zoom());
        QCoreApplication::processEvents();
    }
    // Loads every tile under the camera before the frames are measured.
    void warm(const MapCamera& camera) {
        moveTo(camera);
        while (!tiles.isSettled()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
    }

    MapScene scene;
    MapController controller;
    TileLayer tiles;
};

inline double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

inline double timedFrame(MapRenderer& renderer, QImage& target, const MapCamera& camera,
                         bool settled) {
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&target);
        renderer.paint(painter, camera, MapRenderer::Mode::Async, settled);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline void report(benchmark::State& state, const std::vector<double>& frameMs) {
    state.counters["p50_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_ms"] = percentile(frameMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
}

inline QImage frameTarget() {
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    return target;
}

// The page's map under test: moveTo(camera) moves its controller and lets the tiles it asks for
// arrive; warm(camera) waits until every tile under the camera is in.
template <typename Map>
concept MovableMap = requires(Map& map, const MapCamera& camera) {
    map.moveTo(camera);
};

template <typename Map>
concept BenchMap = MovableMap<Map> && requires(Map& map, const MapCamera& camera) {
    map.warm(camera);
    { map.scene } -> std::convertible_to<MapScene&>;
};

// A frame of a slow pan from start, frame pixels (modulo 40) east of it.
template <MovableMap Map>
double steadyPanFrame(Map& map, MapRenderer& renderer, QImage& target, const MapCamera& start,
                      int frame) {
    const QPointF centre = start.project(start.center()) + QPointF(frame % 40, 0);
    const MapCamera camera = start.withCenterZoom(start.unproject(centre), start.zoom());
    map.moveTo(camera);
    return timedFrame(renderer, target, camera, true);
}

// A scripted run from start: a 600 px pan, a zoom in by 2.4 (new tile zooms coming in), then
// settled frames, each frame's time added to frameMs.
template <MovableMap Map>
void panAndZoom(Map& map, MapRenderer& renderer, QImage& target, const MapCamera& start,
                std::vector<double>& frameMs) {
    MapCamera camera = start;
    const auto frame = [&](bool settled) {
        map.moveTo(camera);
        frameMs.push_back(timedFrame(renderer, target, camera, settled));
    };
    for (int i = 0; i < 60; ++i) {
        camera = camera.withCenterZoom(
            camera.unproject(camera.project(camera.center()) + QPointF(10, 0)), camera.zoom());
        frame(true);
    }
    const LatLng centre = camera.center();
    for (int i = 1; i <= 40; ++i) {
        camera = camera.withCenterZoom(centre, start.zoom() + 2.4 * i / 40);
        frame(false);
    }
    for (int i = 0; i < 30; ++i) {
        frame(true);
    }
}

// Frames at camera until the layers rasterised on workers are in, so measuring starts on whole
// frames.
inline void settleFrames(MapRenderer& renderer, QImage& target, const MapCamera& camera) {
    constexpr int kMostWarmFrames = 500;
    for (int warm = 0; warm < kMostWarmFrames; ++warm) {
        timedFrame(renderer, target, camera, true);
        if (isWhole(renderer.lastFrame())) {
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

// Steady frames of a slow pan from start, one per iteration.
template <BenchMap Map>
void measureSteadyPan(benchmark::State& state, const MapCamera& start) {
    Map map;
    map.warm(start);
    MapRenderer renderer(map.scene);
    QImage target = frameTarget();
    settleFrames(renderer, target, start);
    std::vector<double> frameMs;
    int frame = 0;
    for (auto _ : state) {
        frameMs.push_back(steadyPanFrame(map, renderer, target, start, ++frame));
    }
    report(state, frameMs);
}

// The scripted pan and zoom from start on a fresh map each iteration.
template <BenchMap Map>
void measurePanAndZoom(benchmark::State& state, const MapCamera& start) {
    std::vector<double> frameMs;
    for (auto _ : state) {
        Map map;
        map.warm(start);
        MapRenderer renderer(map.scene);
        QImage target = frameTarget();
        panAndZoom(map, renderer, target, start, frameMs);
    }
    report(state, frameMs);
}

}  // namespace varnek::bench_map
