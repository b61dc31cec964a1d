#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/production_scope.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/map_view.h"
#include "map/static_layers.h"
#include "reactive/provider_scope.h"

namespace {

using namespace varnek;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// Wall time and this thread's processor time of each frame: on a shared,
// overloaded machine the wall time also holds the time the thread waited for a core.
struct Frames {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void report(benchmark::State& state, const Frames& frames) {
    state.counters["p50_ms"] = percentile(frames.wallMs, 0.5);
    state.counters["p95_ms"] = percentile(frames.wallMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frames.wallMs.begin(), frames.wallMs.end());
    state.counters["p95_cpu_ms"] = percentile(frames.cpuMs, 0.95);
    state.counters["max_cpu_ms"] = *std::max_element(frames.cpuMs.begin(), frames.cpuMs.end());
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
    void frame(QImage& target, Frames& frames) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        view.render(&target);
        frames.cpuMs.push_back(threadCpuMs() - cpuStart);
        frames.wallMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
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
    ShownMap map;
    QImage target = frameTarget();
    Frames first;
    map.frame(target, first);
    Frames frames;
    for (auto _ : state) {
        map.frame(target, frames);
        QCoreApplication::processEvents();
    }
    report(state, frames);
}
BENCHMARK(BM_BaseSceneFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

// The application lives on main's stack: a function-local static one would be
// destroyed at exit after Qt's own globals, and its teardown then crashed.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
