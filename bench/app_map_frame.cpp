// Frames of the whole map under live load: the real map view with the shipped
// land and fault geodata, 2,000 live stations (half of them with badges), two
// early warnings with moving rings and a hypocentre estimate, on a clock that
// advances 16 ms a frame. The screen's pixel ratio is VARNEK_BENCH_RATIO
// (default 1), so both ratios are two runs, each pinned, e.g.
//   taskset -c 2 build/bench/bin/bench_app_map_frame
//   VARNEK_BENCH_RATIO=2 taskset -c 2 build/bench/bin/bench_app_map_frame
// Give the load average (reported as load1) with the figures.
//
// The process keeps freed heap as the program does (heap_retention), and
// map_rss_mb is read while the map still lives: what the program holds with
// its map on screen. Each benchmark is best run alone (--benchmark_filter), so
// that the heap a scene before left behind is not counted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "app/production_scope.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/map_view.h"
#include "map_scenario.h"
#include "platform/heap_retention.h"
#include "reactive/provider_scope.h"
#include "state/view_providers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace {

using namespace varnek;
using WallClock = std::chrono::steady_clock;

constexpr qint64 kFrameMs = 16;
const QSize kViewSize(1920, 1080);

double benchRatio() {
    // The screen's ratio reaches the widget through Qt's scale factor.
    static const double ratio = qEnvironmentVariableIntValue("VARNEK_BENCH_RATIO") == 2 ? 2.0 : 1.0;
    return ratio;
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                                   (1024.0 * 1024.0)
                             : 0.0;
}

// The process's size before the first map was made: what the map adds is measured from here.
double residentBeforeMap(std::optional<double> now = std::nullopt) {
    static const double before = now.value_or(residentMb());
    return before;
}

double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0.0;
}

// A clock of clock_gettime in milliseconds.
double clockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// Wall and processor time of each frame: on a shared machine the wall time
// also holds the time the thread waited for a core. The live layers, and the
// whole stack while no backdrop holds its bottom, paint on a thread of Qt's
// pool while this one waits: their work is in the wall time and in the
// process's processor time, which also holds the workers' share of the frame.
struct Frames {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    std::vector<double> processCpuMs;  // every thread's, the pool's painting and workers' too

    template <class Work>
    void measure(Work work) {
        const auto start = WallClock::now();
        const double monotonicStart = clockMs(CLOCK_MONOTONIC);
        const double cpuStart = clockMs(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        work();
        cpuMs.push_back(clockMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
        processCpuMs.push_back(clockMs(CLOCK_PROCESS_CPUTIME_ID) - processStart);
        wallMs.push_back(
            std::chrono::duration<double, std::milli>(WallClock::now() - start).count());
        if (logsFrames()) {
            std::fprintf(stderr,
                         "frame %zu at %.3f s: %.2f ms, %.2f ms this thread, %.2f ms all threads\n",
                         wallMs.size(), monotonicStart / 1e3, wallMs.back(), cpuMs.back(),
                         processCpuMs.back());
        }
    }
    // VARNEK_BENCH_FRAME_LOG=1 lists every frame's times, to tell which frames a maximum comes
    // from, and whether the wall time beyond this thread's was the process's own work. Frames
    // start at CLOCK_MONOTONIC seconds, which `perf record -k CLOCK_MONOTONIC` stamps too.
    static bool logsFrames() {
        static const bool logs = qEnvironmentVariableIntValue("VARNEK_BENCH_FRAME_LOG") == 1;
        return logs;
    }
    // Keeps the frames 16 ms apart in real time too, so the tile workers get
    // the time between frames that they get on screen.
    void pace() const {
        const double spent = wallMs.back();
        if (spent < kFrameMs) {
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(kFrameMs - spent));
        }
    }
    // mapMb: what the map added to the process, read while it lived.
    void report(benchmark::State& state, bool percentiles, double mapMb) const {
        if (percentiles) {
            state.counters["p50_ms"] = percentile(wallMs, 0.5);
            state.counters["p95_ms"] = percentile(wallMs, 0.95);
            state.counters["p95_cpu_ms"] = percentile(cpuMs, 0.95);
        }
        state.counters["max_ms"] = *std::max_element(wallMs.begin(), wallMs.end());
        state.counters["max_cpu_ms"] = *std::max_element(cpuMs.begin(), cpuMs.end());
        state.counters["max_process_cpu_ms"] =
            *std::max_element(processCpuMs.begin(), processCpuMs.end());
        state.counters["map_rss_mb"] = mapMb;
        state.counters["load1"] = loadAverage();
        state.counters["ratio"] = benchRatio();
    }
};

// The benchmark's scene, as the map snapshot's scenario "full" holds it.
struct FullScene {
    FullScene()
        : scenario(MapScenario::read(
              QDir(map_scenario::scenariosDir()).filePath(QStringLiteral("full.json")))),
          clock(scenario.instantMs),
          scope(makeProductionScope()) {
        testing::useClock(*scope, clock);
        scenario.publish(*scope);
        residentBeforeMap(residentMb());
        view = std::make_unique<MapView>(*scope);
        view->resize(kViewSize);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        waitUntilSettled();
        // The layers of the scene's camera are built on a worker too.
        scope->read(viewportProvider).setState(*scenario.camera);
        waitUntilSettled();
    }
    ~FullScene() { view.reset(); }

    // Frames as the program shows them once the map appeared, until the
    // layers' first builds and tiles are in and a frame copies the backdrop
    // (at most ten seconds of them): frames before that are reported apart.
    Frames settle() {
        Frames first;
        QDeadlineTimer deadline(10'000);
        do {
            first.measure([&] { tick(); });
            first.pace();
        } while ((first.wallMs.size() < 3 || !view->mapWidget().lastFrame().fromBackdrop) &&
                 !deadline.hasExpired());
        return first;
    }

    static double mapMb() { return residentMb() - residentBeforeMap(); }

    void waitUntilSettled() {
        QDeadlineTimer deadline(60'000);
        while (!view->isSettled() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // One frame: the clock moves 16 ms on, the frame's timers and events run,
    // and the map widget paints itself into the offscreen window's backing
    // store, as it does on screen.
    void tick() {
        clock.advance(kFrameMs);
        QCoreApplication::processEvents();
    }

    MapScenario scenario;
    testing::VirtualClock clock;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<MapView> view;
};

// The still scene with rings moving, tiles warm. The first frames after the
// scene is made (queued layer work, first tiles, the backdrop's memory made on
// a worker) are reported apart.
void BM_FullSceneFrame(benchmark::State& state) {
    FullScene scene;
    const Frames first = scene.settle();
    Frames frames;
    int fromBackdrop = 0;
    for (auto _ : state) {
        frames.measure([&] { scene.tick(); });
        frames.pace();
        fromBackdrop += scene.view->mapWidget().lastFrame().fromBackdrop ? 1 : 0;
    }
    frames.report(state, true, FullScene::mapMb());
    // Frames that copied the still layers instead of painting them.
    state.counters["backdrop_share"] = fromBackdrop / static_cast<double>(state.iterations());
    state.counters["first_cpu_ms"] = *std::max_element(first.cpuMs.begin(), first.cpuMs.end());
    state.counters["first_frames"] = static_cast<double>(first.cpuMs.size());
    state.counters["missing_tiles"] = scene.view->mapWidget().lastFrame().missingTiles;
    // The raster tiles' part of the map's memory.
    state.counters["tiles_mb"] =
        static_cast<double>(scene.view->scene().tileCache().bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FullSceneFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// 240 frames of real input on the map widget: a 600 px drag, held still, then
// three wheel notches at the centre (zoom 6 to 7.5, across two buckets) and
// settling. One frame is the clock's step with its events and the widget's paint.
// It starts on the settled map, as a user's first drag does.
void BM_PanAndWheelZoomRun(benchmark::State& state) {
    Frames frames;
    double mapMb = 0.0;
    for (auto _ : state) {
        FullScene scene;
        scene.settle();
        MapWidget& widget = scene.view->mapWidget();
        const QPointF centre(960, 540);
        int frameCount = 0;
        const auto frame = [&] {
            frames.measure([&] { scene.tick(); });
            frames.pace();
            ++frameCount;
        };
        const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &event);
        };
        mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
        for (int i = 1; i <= 60; ++i) {
            mouse(QEvent::MouseMove, centre - QPointF(10.0 * i, 0), Qt::LeftButton);
            frame();
        }
        for (int i = 0; i < 10; ++i) {
            frame();  // held still: no fling
        }
        mouse(QEvent::MouseButtonRelease, centre - QPointF(600, 0), Qt::NoButton);
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&widget, &wheel);
            for (int i = 0; i < 20; ++i) {
                frame();
            }
        }
        while (frameCount < 240) {
            frame();
        }
        state.counters["end_zoom"] = scene.view->controller().camera().zoom();
        mapMb = FullScene::mapMb();
    }
    frames.report(state, false, mapMb);
}
BENCHMARK(BM_PanAndWheelZoomRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The application lives on main's stack: a function-local static one would be
// destroyed at exit after Qt's own globals, and its font teardown then reads
// the font cache that is already gone.
int main(int argc, char** argv) {
    varnek::heap_retention::retainFreedHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(benchRatio()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
