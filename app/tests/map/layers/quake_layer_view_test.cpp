#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "live_layers_fixture.h"
#include "map/kit/widget/frame_interval.h"
#include "map/layers/quake_layers.h"
#include "map/layers/wave_ring_brush.h"

namespace varnek::quake_layer_view_test {
namespace {

using testing::kInstantMs;

constexpr qint64 kOriginA = kInstantMs - 30'000;  // 2024-01-01T00:00:00Z

int colourDistance(const QColor& a, QRgb b) {
    return std::abs(a.red() - qRed(b)) + std::abs(a.green() - qGreen(b)) +
           std::abs(a.blue() - qBlue(b));
}

// The column of the row whose colour comes closest to `colour`, from x0 to x1.
int closestColumn(const QImage& image, int row, int x0, int x1, QRgb colour) {
    int best = x0, bestDistance = std::numeric_limits<int>::max();
    for (int x = x0; x < x1; ++x) {
        const int d = colourDistance(image.pixelColor(x, row), colour);
        if (d < bestDistance) {
            best = x;
            bestDistance = d;
        }
    }
    return best;
}

class QuakeLayerView : public testing::LiveLayersFixture {
protected:
    EarthquakeEvent a = warning("A", 38.0, 142.0, 10, 7.0, kOriginA);
    EarthquakeEvent b = warning("B", 35.5, 139.5, 20, 6.0, kOriginA + 10'000);
};

// The P core of the first warning crosses the centre row where the front's
// radius in metres, turned into px, puts it; the S core lies inside it.
TEST_F(QuakeLayerView, RingsCrossTheCentreRowAtTheFrontRadius) {
    changeSettings([](Settings& s) { s.autoZoom = false; });
    setActive({a, b});
    QuakeLayers layers(context());
    const MapCamera camera = controller.camera();
    const QPointF centre = camera.latLngToScreen({38.0, 142.0});
    ASSERT_NEAR(centre.y(), 540.0, 1e-6);
    const WaveRingBrush brush(camera);
    const double p =
        brush
            .radiiPx(centre, 38, 142, quake_layers::waveRadiusMeters(a, kInstantMs, false, nullptr))
            .horizontal;
    const double s =
        brush.radiiPx(centre, 38, 142, quake_layers::waveRadiusMeters(a, kInstantMs, true, nullptr))
            .horizontal;
    ASSERT_GT(p, s + 20);
    const QImage image = render();
    const int pColumn = closestColumn(image, 540, 990, 1900, 0x8DE9FF);
    const int sColumn = closestColumn(image, 540, 990, pColumn - 5, 0xFF7048);
    EXPECT_NEAR(pColumn + 0.5, centre.x() + p, 1.0);
    EXPECT_NEAR(sColumn + 0.5, centre.x() + s, 1.0);
    EXPECT_LT(colourDistance(image.pixelColor(pColumn, 540), 0x8DE9FF), 60);
    EXPECT_LT(colourDistance(image.pixelColor(sColumn, 540), 0xFF7048), 60);
}

TEST_F(QuakeLayerView, WhatEachKindOfActiveEventShows) {
    changeSettings([](Settings& s) { s.autoZoom = false; });
    EarthquakeEvent assumed = a;
    assumed.condition = QStringLiteral("仮定震源要素");
    EarthquakeEvent cancelled = a;
    cancelled.cancelled = true;
    EarthquakeEvent report = a;  // an active event that is not an early warning
    report.isEew = false;
    EarthquakeEvent noOrigin = a;
    noOrigin.originTime = QStringLiteral("not a time");

    const QPointF centre(960, 540);
    const QPointF onCircle = centre + QPointF(10, 0);
    const QPointF onRing = centre + QPointF(120, 0);  // inside a 30 s front
    const struct {
        const char* name;
        EarthquakeEvent event;
        bool ticking, icon, orangeCircle;
    } cases[] = {
        {"assumed hypocentre", assumed, true, false, true},
        {"cancelled", cancelled, false, false, false},
        {"not a warning", report, false, true, false},
        {"unparseable origin", noOrigin, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setActive({c.event});
        QuakeLayers layers(context());
        EXPECT_EQ(layers.isTicking(), c.ticking);
        const QImage image = render();
        const QColor middle = pixelAt(image, centre + QPointF(0, 0.5));
        EXPECT_EQ(middle.red() > 200 && middle.green() < 80, c.icon) << middle.name().toStdString();
        const QColor circle = pixelAt(image, onCircle);
        EXPECT_EQ(colourDistance(circle, 0xFFA500) < 60, c.orangeCircle)
            << circle.name().toStdString();
        // No fronts: the inside of a 30 s front stays black.
        EXPECT_EQ(pixelAt(image, onRing), QColor(Qt::black));
    }
}

TEST_F(QuakeLayerView, AnUnparseableOriginLeavesTheOtherWarningsRings) {
    changeSettings([](Settings& s) { s.autoZoom = false; });
    EarthquakeEvent noOrigin = b;
    noOrigin.originTime = QString();
    setActive({noOrigin, a});
    QuakeLayers layers(context());
    const QImage image = render();
    const int pColumn = closestColumn(image, 540, 990, 1900, 0x8DE9FF);
    EXPECT_LT(colourDistance(image.pixelColor(pColumn, 540), 0x8DE9FF), 60);
}

// The first warning is painted last: where its P core meets the second
// event's orange circle, the core is on top; with the order reversed the
// circle is.
TEST_F(QuakeLayerView, TheFirstWarningIsOnTop) {
    changeSettings([](Settings& s) { s.autoZoom = false; });
    const MapCamera camera = controller.camera();
    const QPointF centre = camera.latLngToScreen({38.0, 142.0});
    const double p =
        WaveRingBrush(camera)
            .radiiPx(centre, 38, 142, quake_layers::waveRadiusMeters(a, kInstantMs, false, nullptr))
            .horizontal;
    const LatLng onFront = camera.screenToLatLng(centre + QPointF(p, 0));
    EarthquakeEvent assumed = warning("C", onFront.latitude, onFront.longitude, 10, 5, kOriginA);
    assumed.condition = QStringLiteral("仮定");
    // Where the vertical P front crosses the circle's 3 px stroke.
    const QPoint crossing(static_cast<int>(centre.x() + p), 530);
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst);
        setActive(aFirst ? QList{a, assumed} : QList{assumed, a});
        QuakeLayers layers(context());
        const QColor seen = render().pixelColor(crossing);
        EXPECT_EQ(colourDistance(seen, 0x8DE9FF) < colourDistance(seen, 0xFFA500), aFirst)
            << seen.name().toStdString();
    }
}

TEST_F(QuakeLayerView, TickerRunsWhileRingsExistAndItsClockCatchesUp) {
    setActive({});
    QuakeLayers layers(context());
    EXPECT_FALSE(layers.isTicking());
    clock.advance(5'000);
    EXPECT_EQ(layers.clockMs(), kInstantMs);  // stopped: the clock stands

    setActive({a});
    EXPECT_TRUE(layers.isTicking());
    clock.advance(16);
    EXPECT_EQ(layers.clockMs(), clock.nowMs());
    clock.advance(63 * kMapFrameMs);
    EXPECT_EQ(layers.clockMs(), clock.nowMs());

    setActive({});
    EXPECT_FALSE(layers.isTicking());
}

// A frame whose rings would keep their pixels is not painted: the moving
// layers' key changes with each quarter pixel a front moves, not every frame.
TEST_F(QuakeLayerView, TheRingsKeyChangesAsTheFrontsCrossQuarterPixels) {
    changeSettings([](Settings& s) { s.autoZoom = false; });
    setActive({a});
    QuakeLayers layers(context());
    const MapCamera camera = controller.camera();
    const WaveRingBrush brush(camera);
    const QPointF centre = camera.latLngToScreen({38.0, 142.0});
    const auto pFront = [&] {
        return brush
            .radiiPx(centre, 38, 142,
                     quake_layers::waveRadiusMeters(a, clock.nowMs(), false, nullptr))
            .horizontal;
    };
    const double start = pFront();
    std::optional<quint64> last = scene.liveFrameKey(camera);
    ASSERT_TRUE(last.has_value());
    constexpr int kFrames = 60;
    int changes = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        clock.advance(kMapFrameMs);
        const std::optional<quint64> key = scene.liveFrameKey(camera);
        changes += key != last ? 1 : 0;
        last = key;
    }
    const int quartersCrossed = static_cast<int>((pFront() - start) * 4);
    EXPECT_GE(changes, quartersCrossed - 1);
    EXPECT_LT(changes, kFrames);
}

// Fits show up as camera flights; a flight takes 650 ms.
TEST_F(QuakeLayerView, AutomaticViewFollowsTheFirstWarningAndANewReportRefitsAtOnce) {
    controller.move({30, 120}, 4);
    setActive({a, b});
    QuakeLayers layers(context());
    endFrame();
    clock.advance(700);
    const MapCamera fitted = controller.camera();
    EXPECT_GE(fitted.zoom(), 5.0);
    EXPECT_NEAR(fitted.center().latitude, 37, 2.5);
    EXPECT_NEAR(fitted.center().longitude, 141, 2.5);

    // A new report of the second warning changes neither key, and the fronts
    // have not grown by 4 % within the second: no flight.
    controller.move({30, 120}, 4);
    b.reportNum = 2;
    setActive({a, b});
    endFrame();
    clock.advance(300);
    EXPECT_EQ(controller.camera().center(), (LatLng{30, 120}));

    // A new report of the first warning, after the automatic view's own pause,
    // is fitted at once although the box is smaller than the last one.
    clock.advance(11'000);
    controller.move({30, 120}, 4);
    a.reportNum = 2;
    a.magnitude = 5.0;
    setActive({a, b});
    endFrame();
    clock.advance(700);
    EXPECT_NE(controller.camera().center(), (LatLng{30, 120}));
}

// When the last warning ends, the view is reset, unless shake triggers are
// present: then the shake layer steers it. A reset shows as a view that may
// fit again at once, without the 800 ms spacing.
TEST_F(QuakeLayerView, AnEndingWarningResetsTheViewUnlessShakeTriggersHoldIt) {
    for (const bool triggers : {false, true}) {
        SCOPED_TRACE(triggers);
        clock.advance(20'000);
        setTriggers({});
        setActive({a});
        QuakeLayers layers(context());
        endFrame();  // the warning's first fit runs here
        setTriggers(triggers ? QList{HypoTrigger{QStringLiteral("s1"), 35.6, 139.7}}
                             : QList<HypoTrigger>{});
        setActive({});
        endFrame();
        EXPECT_EQ(autoView.fitBounds({30, 130, 32, 132}, QStringLiteral("probe"),
                                     QMarginsF(36, 36, 36, 36)),
                  !triggers);
    }
}

}  // namespace
}  // namespace varnek::quake_layer_view_test
