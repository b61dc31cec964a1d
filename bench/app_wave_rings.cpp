#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "config/asset_paths.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/frame_interval.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/hypo_layers.h"
#include "map/layers/quake_layers.h"
#include "map/map_auto_view.h"
#include "map/map_layer_view.h"
#include "map/static_layers.h"
#include "reactive/provider_scope.h"
#include "seismology/travel_time.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "support/virtual_clock.h"

namespace {

using namespace varnek;

constexpr int kFrames = 600;

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_wave_rings";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void loadTravelTable() {
    QFile file(varnek::asset_paths::assetPath(QStringLiteral("data/tjma2001.txt")));
    file.open(QIODevice::ReadOnly);
    travel_time::loadJma2001TravelTable(QString::fromUtf8(file.readAll()));
}

EarthquakeEvent warning(int index, double lat, double lon, qint64 originMs) {
    EarthquakeEvent event;
    event.id = QStringLiteral("bench-%1").arg(index);
    event.originTime = iso_time::format(originMs);
    event.latitude = lat;
    event.longitude = lon;
    event.depthKm = 20;
    event.magnitude = 6.5;
    event.reportNum = 1;
    event.isEew = true;
    return event;
}

HypoEstimate estimate(const QString& id, double lat, double lon, qint64 nowMs) {
    HypoEstimate e;
    e.id = id;
    e.lat = lat;
    e.lon = lon;
    e.depthKm = 15;
    e.reportNum = 1;
    e.originTime = QDateTime::fromMSecsSinceEpoch(nowMs - 20'000, Qt::UTC);
    e.updatedAt = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
    e.estimatedAt = e.updatedAt;
    return e;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

double cpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Five warnings of different ages over Japan and a hypocentre with two
// siblings, one 60 Hz frame per iteration on a virtual clock. As the map view
// does, a frame is painted only when the moving layers' key changed since the
// last painted one, and then only the live layers of the quake and hypocentre
// slots, once per visible world copy. The times are those of painted frames;
// painted_share says how many of the frames painted.
void BM_LiveRingFrame(benchmark::State& state) {
    application();
    loadTravelTable();
    const double zoom = static_cast<double>(state.range(0));
    testing::VirtualClock clock;
    // The ages below are those at the middle of the run.
    const qint64 now = clock.nowMs() + kFrames * kMapFrameMs / 2;
    ProviderScope scope;
    scope.read(settingsProvider).update([](const Settings& current) {
        Settings next = current;
        next.autoZoom = false;
        return next;
    });
    scope.read(earthquakeProvider)
        .update({}, {warning(1, 38.0, 142.0, now - 30'000), warning(2, 35.5, 139.5, now - 10'000),
                     warning(3, 33.0, 135.5, now - 60'000), warning(4, 41.5, 141.0, now - 90'000),
                     warning(5, 31.0, 131.0, now - 120'000)});
    HypoEstimate main = estimate(QStringLiteral("hyp:live:1:1"), 36.5, 140.5, now);
    main.siblings = {estimate(QStringLiteral("hyp:live:2:2"), 34.5, 137.0, now),
                     estimate(QStringLiteral("hyp:live:3:3"), 39.5, 140.0, now)};
    scope.read(hypoProvider).setState(std::optional<HypoEstimate>(main));

    MapScene scene;
    const MapCamera camera({37.0, 138.5}, zoom, QSizeF(1920, 1080));
    MapController controller(camera, 3, 11);
    MapAutoView autoView(controller, clock);
    StaticLayers geodata(varnek::asset_paths::assetsDir());  // never loaded: unread here
    const MapLayerContext context{scope, scene, controller, autoView, clock, geodata};
    QuakeLayers quake(context);
    HypoLayers hypo(context);
    MapLayerList live = scene.layers(MapSlot::Hypo);
    live.append(scene.layers(MapSlot::Quake));
    const QList<int> copies = world_wrap::worldCopyShifts(camera);

    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    // Wall time holds the waits for a core on a shared machine; the frame's
    // thread time leaves out fills the raster engine hands to other threads,
    // which the process time counts.
    std::vector<double> frameMs, threadMs, processMs, keyUs;
    std::optional<quint64> paintedKey;
    for (auto _ : state) {
        clock.advance(kMapFrameMs);  // the frame ticks move the rings' clocks
        QCoreApplication::processEvents();
        const auto keyStart = std::chrono::steady_clock::now();
        const std::optional<quint64> key = scene.liveFrameKey(camera);
        keyUs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - keyStart)
                .count());
        if (key && key == paintedKey) {
            continue;
        }
        paintedKey = key;
        const double threadStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        {
            QPainter painter(&target);
            for (int k : copies) {
                const MapCamera copy = world_wrap::cameraForWorldCopy(camera, k);
                for (const auto& layer : live) {
                    layer->paint(painter, copy);
                }
            }
        }
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        threadMs.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - threadStart);
        processMs.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart);
    }
    state.counters["painted_share"] =
        static_cast<double>(frameMs.size()) / static_cast<double>(keyUs.size());
    state.counters["p50_key_us"] = percentile(keyUs, 0.5);
    state.counters["p50_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_ms"] = percentile(frameMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["p50_cpu_ms"] = percentile(threadMs, 0.5);
    state.counters["p95_cpu_ms"] = percentile(threadMs, 0.95);
    state.counters["p50_process_cpu_ms"] = percentile(processMs, 0.5);
    state.counters["p95_process_cpu_ms"] = percentile(processMs, 0.95);
}
BENCHMARK(BM_LiveRingFrame)->Arg(6)->Arg(8)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
