/*
 * Times drawing one fault-plane ball at three pixel sizes, first by painting it anew for each
 * frame and then by blitting the picture that Beachball keeps. Both benchmarks use the same
 * mechanism from obliqueThrust and draw into an off-screen QImage, so their figures can be
 * compared size by size. Each calls beachballApplication before it touches a painter or pixmap,
 * because Qt needs the application object first.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include "products/beachball_tensor.h"
#include "ui/beachball/beachball.h"
#include "ui/beachball/beachball_painter.h"

namespace {

using namespace varnek;

QApplication& beachballApplication() {
    static int argc = 1;
    static char name[] = "bench_app_beachball";
    static char* argv[] = {name, nullptr};
    // Qt reads this variable while the application object is constructed, so it must be set before
    // the static below; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// An oblique thrust: shading that crosses the ball, so every kind of grid cell occurs.
BeachballPainter obliqueThrust(qreal size) {
    return BeachballPainter(BeachballTensor::fromNodalPlane({.strike = 32, .dip = 41, .rake = 112}),
                            BeachballPainter::resolutionFor(size), true, QPointF(0.42, -0.31),
                            QPointF(-0.12, 0.18));
}

// Computing and drawing the ball every time, as without the cache.
void BM_BeachballUncached(benchmark::State& state) {
    beachballApplication();
    const auto size = static_cast<int>(state.range(0));
    const BeachballPainter ball = obliqueThrust(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The image is reused, so each pass has to start from transparent pixels again; the fill
        // is part of the measured time.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ball.paint(painter, QSizeF(size, size));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["resolution"] = ball.resolution();
}
BENCHMARK(BM_BeachballUncached)->Arg(54)->Arg(190)->Arg(300)->Unit(benchmark::kMicrosecond);

// A repaint of a ball drawn before: the cache lookup and one pixmap blit.
void BM_BeachballCached(benchmark::State& state) {
    beachballApplication();
    const auto size = static_cast<int>(state.range(0));
    const BeachballPainter ball = obliqueThrust(size);
    // Starts from an empty cache, then the untimed call below stores the picture, so the loop
    // measures repaints and not the first drawing.
    QPixmapCache::clear();
    Beachball::picture(ball, size, 1.0);
    QImage target(size, size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, Beachball::picture(ball, size, 1.0));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_BeachballCached)->Arg(54)->Arg(190)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
