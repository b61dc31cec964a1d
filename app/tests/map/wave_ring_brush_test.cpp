#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>

#include "map/kit/map_camera.h"
#include "map/layers/wave_ring_brush.h"

namespace varnek::wave_ring_brush_test {
namespace {

int dashCount(const QPainterPath& path) {
    int moves = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        moves += path.elementAt(i).isMoveTo() ? 1 : 0;
    }
    return moves;
}

TEST(WaveRingBrush, RadiiAreAnEllipseOfTheMercatorScaleAndStayFiniteNearThePole) {
    const MapCamera camera({0, 0}, 5, QSizeF(800, 600));
    const WaveRingBrush brush(camera);
    const double pxPerDegree = camera.worldWidth() / 360.0;
    const double meters = 111320.0;  // one degree
    const auto atEquator = brush.radiiPx(camera.latLngToScreen({0, 10}), 0, 10, meters);
    EXPECT_NEAR(atEquator.horizontal, pxPerDegree, 1e-3);
    EXPECT_NEAR(atEquator.vertical, pxPerDegree, 1e-2);
    // At 60 deg both axes stretch by 1/cos: still round on screen, twice as large.
    const auto at60 = brush.radiiPx(camera.latLngToScreen({60, 10}), 60, 10, meters);
    EXPECT_NEAR(at60.horizontal, 2 * pxPerDegree, 1e-2);
    EXPECT_NEAR(at60.vertical / at60.horizontal, 1.0, 1e-3);

    const auto at89 = brush.radiiPx(camera.latLngToScreen({89, 10}), 89, 10, meters);
    EXPECT_TRUE(std::isfinite(at89.horizontal));
    EXPECT_NEAR(at89.horizontal, pxPerDegree / 0.05, 1e-2);  // the cosine floor
    EXPECT_TRUE(std::isfinite(at89.vertical));
}

TEST(WaveRingBrush, DashedOvalHasDashesOfTheGivenLengthAndAtMost720) {
    EXPECT_TRUE(WaveRingBrush::dashedOvalPath(QRectF(0, 0, 0, 50), 8).isEmpty());
    EXPECT_TRUE(WaveRingBrush::dashedOvalPath(QRectF(0, 0, 50, -2), 8).isEmpty());

    // A circle of 100 px: its length over a 16 px period, rounded up.
    const QPainterPath small = WaveRingBrush::dashedOvalPath(QRectF(0, 0, 100, 100), 8);
    QPainterPath oval;
    oval.addEllipse(QRectF(0, 0, 100, 100));
    EXPECT_EQ(dashCount(small), static_cast<int>(std::ceil(oval.length() / 16.0)));
    // Dashes cover about half the contour: 8 of every 16 px.
    EXPECT_NEAR(small.length(), oval.length() / 2, 8.0);
    // Every dash lies on the oval.
    for (int i = 0; i < small.elementCount(); ++i) {
        const QPointF p(small.elementAt(i).x - 50, small.elementAt(i).y - 50);
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 50.0, 0.3);
    }

    const QPainterPath huge = WaveRingBrush::dashedOvalPath(QRectF(-1e6, -5e5, 2e6, 1e6), 12);
    EXPECT_EQ(dashCount(huge), WaveRingBrush::kMaxDashesPerContour);
}

// Along the P front of a dashed pair, some pixels are cyan and some are gaps.
TEST(WaveRingBrush, DashedRingsShowGapsAndSolidRingsDoNot) {
    const MapCamera camera({0, 0}, 6, QSizeF(600, 600));
    const WaveRingBrush brush(camera);
    const double pMeters = 150'000, sMeters = 90'000;
    const auto radii = brush.radiiPx(camera.latLngToScreen({0, 0}), 0, 0, pMeters);
    for (const bool dashed : {true, false}) {
        SCOPED_TRACE(dashed);
        QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            brush.drawRings(painter, image.size(), 0, 0, pMeters, sMeters, dashed);
        }
        int lit = 0, dark = 0;
        for (int step = 0; step < 720; ++step) {
            const double angle = step * M_PI / 360.0;
            const QColor c =
                image.pixelColor(static_cast<int>(300 + radii.horizontal * std::cos(angle)),
                                 static_cast<int>(300 + radii.vertical * std::sin(angle)));
            (c.blue() > 200 && c.green() > 180 ? lit : dark) += 1;
        }
        EXPECT_GT(lit, 200);
        if (dashed) {
            EXPECT_GT(dark, 100);
        } else {
            EXPECT_LT(dark, 20);
        }
    }
}

// Recorded, not rasterised: a culled ring issues no drawing at all.
TEST(WaveRingBrush, RingsMoreThan64PxOffTheCanvasAreSkipped) {
    const MapCamera camera({0, 0}, 6, QSizeF(400, 400));
    const WaveRingBrush brush(camera);
    const double pMeters = 50'000, sMeters = 30'000;
    const double radius = brush.radiiPx(camera.latLngToScreen({0, 0}), 0, 0, pMeters).horizontal;
    const double pxPerDegree = camera.worldWidth() / 360.0;
    for (const auto& [gap, drawn] : {std::pair{50.0, true}, std::pair{70.0, false}}) {
        SCOPED_TRACE(gap);
        // The ring's right edge lies `gap` px left of the canvas.
        const double longitude = (-(radius + gap) - 200.0) / pxPerDegree;
        QPicture picture;
        QPainter painter(&picture);
        brush.drawRings(painter, QSizeF(400, 400), 0, longitude, pMeters, sMeters);
        painter.end();
        EXPECT_EQ(!picture.boundingRect().isEmpty(), drawn);
    }
}

}  // namespace
}  // namespace varnek::wave_ring_brush_test
