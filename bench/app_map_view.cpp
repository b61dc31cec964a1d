#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "app/production_scope.h"
#include "map/kit/map_camera.h"
#include "map/kit/map_controller.h"
#include "map/kit/map_widget.h"
#include "map/map_view.h"
#include "map/static_layers.h"
#include "state/provider_scope.h"

namespace {

using namespace varnek;
using Clock = std::chrono::steady_clock;

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_map_view";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

void report(benchmark::State& state, const std::vector<double>& frameMs) {
    state.counters["p50_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_ms"] = percentile(frameMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
}

// The real map view with the shipped geodata, laid out at 1920 × 1080.
struct ShownMap {
    ShownMap() : scope(makeProductionScope()), view(*scope) {
        view.resize(1920, 1080);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QDeadlineTimer deadline(60'000);
        while (!view.isSettled() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        settle(500);
    }
    // Lets the tile workers deliver and the frame clock run for a while.
    static void settle(int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // One frame of the whole view (map and controls) into a window-sized image.
    double frame(QImage& target) {
        const auto start = Clock::now();
        view.render(&target);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::unique_ptr<ProviderScope> scope;
    MapView view;
};

QImage frameTarget() {
    QImage target(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    return target;
}

// The base scene at the initial camera, tiles warm: what an idle home page repaints.
void BM_BaseSceneFrame(benchmark::State& state) {
    application();
    ShownMap map;
    QImage target = frameTarget();
    map.frame(target);
    std::vector<double> frameMs;
    for (auto _ : state) {
        frameMs.push_back(map.frame(target));
        QCoreApplication::processEvents();
    }
    report(state, frameMs);
}
BENCHMARK(BM_BaseSceneFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// A scripted run, frames 16 ms apart: a 600 px drag, then three wheel notches at
// the centre (zoom 6 to 7.5, across two buckets), then settling.
void BM_PanAndWheelZoomRun(benchmark::State& state) {
    application();
    std::vector<double> frameMs;
    for (auto _ : state) {
        ShownMap map;
        QImage target = frameTarget();
        MapWidget& widget = map.view.mapWidget();
        const QPointF centre(960, 540);
        auto tick = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            QCoreApplication::processEvents();
            frameMs.push_back(map.frame(target));
        };
        auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &event);
        };
        mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
        for (int i = 1; i <= 60; ++i) {
            mouse(QEvent::MouseMove, centre - QPointF(10.0 * i, 0), Qt::LeftButton);
            tick();
        }
        for (int i = 0; i < 10; ++i) {
            tick();  // held still: no fling
        }
        mouse(QEvent::MouseButtonRelease, centre - QPointF(600, 0), Qt::NoButton);
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&widget, &wheel);
            for (int i = 0; i < 10; ++i) {
                tick();
            }
        }
        for (int i = 0; i < 40; ++i) {
            tick();
        }
        state.counters["end_zoom"] = map.view.controller().camera().zoom();
    }
    report(state, frameMs);
}
BENCHMARK(BM_PanAndWheelZoomRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
