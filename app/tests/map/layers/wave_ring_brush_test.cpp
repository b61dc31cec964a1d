#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

#include "map/kit/projection/map_camera.h"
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

// The oval of `rect` from finely sampled points: Qt's own ellipses stray
// from the oval by up to 0.03 % of their radius, a pixel on a huge ring.
QPainterPath fineOval(const QRectF& rect) {
    QPolygonF points;
    for (int i = 0; i < 20'000; ++i) {
        const double angle = 2 * M_PI * i / 20'000;
        points.append(rect.center() + QPointF(rect.width() / 2 * std::cos(angle),
                                              rect.height() / 2 * std::sin(angle)));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// The look as separate paints: the band filled through its unit-space
// gradient, then glow, halo and core stroked anti-aliased, S under P.
void paintReference(QPainter& painter, const QRectF& s, const QRectF& p, bool dashed) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band = fineOval(QRectF(-1, -1, 2, 2));
    band.addPath(fineOval(QRectF(-0.82, -0.82, 1.64, 1.64)));
    band.setFillRule(Qt::OddEvenFill);
    QRadialGradient tint(QPointF(0, 0), 1);
    tint.setColorAt(0.82, Qt::transparent);
    tint.setColorAt(0.965, QColor(0xFF, 0x5A, 0x36, 0x4D));
    tint.setColorAt(1.0, QColor(0xFF, 0x5A, 0x36, 0));
    painter.save();
    painter.translate(s.center());
    painter.scale(s.width() / 2, s.height() / 2);
    painter.fillPath(band, tint);
    painter.restore();
    const auto strokes = [&](const QRectF& rect, QRgb rgb, double dash,
                             const std::array<std::pair<double, double>, 3>& looks) {
        const QPainterPath outline =
            dashed ? WaveRingBrush::dashedOvalPath(rect, dash) : fineOval(rect);
        for (const auto& [opacity, width] : looks) {
            QColor colour = QColor::fromRgb(rgb);
            colour.setAlphaF(static_cast<float>(opacity));
            QPen pen(colour, width);
            pen.setCapStyle(Qt::FlatCap);
            painter.strokePath(outline, pen);
        }
    };
    strokes(s, WaveRingBrush::kSRingColor, 12, {{{0.10, 15.6}, {0.28, 7.28}, {1.0, 2.6}}});
    strokes(p, WaveRingBrush::kPRingColor, 8, {{{0.10, 13.0}, {0.24, 6.24}, {1.0, 2.6}}});
}

// Each front is one gradient fill over the part of it on the canvas; it must
// look like its paints laid one by one: for rings inside the canvas, solid
// and dashed, and for rings many times larger whose arcs cross it.
TEST(WaveRingBrush, OneFillPerFrontLooksLikeItsPaintsLaidOneByOne) {
    const QSize canvas(640, 400);
    const struct {
        const char* name;
        QPointF centre;
        double p, s;
        bool dashed;
        int offShare;  // at most one lit pixel in this many differs
    } cases[] = {
        {"inside", {320, 200}, 170, 110, false, 50},
        // The ends of aliased dashes step by up to a pixel across the halo and core.
        {"dashed", {320, 200}, 170, 110, true, 20},
        {"wider than the canvas", {100, 150}, 900, 520, false, 50},
        {"far larger, centre off the canvas", {-2500, 900}, 3100, 2700, false, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At the equator one degree is as many px across as up.
        const MapCamera camera({0, 0}, 6, QSizeF(canvas));
        const double pxPerMeter = camera.worldWidth() / 360.0 / 111320.0;
        const LatLng at = camera.screenToLatLng(c.centre);
        const WaveRingBrush brush(camera);
        const QPointF centre = camera.latLngToScreen(at);
        const auto rectOf = [&](double meters) {
            const auto radii = brush.radiiPx(centre, at.latitude, at.longitude, meters);
            return QRectF(centre.x() - radii.horizontal, centre.y() - radii.vertical,
                          2 * radii.horizontal, 2 * radii.vertical);
        };
        QImage drawn(canvas, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        QImage expected = drawn;
        {
            QPainter painter(&drawn);
            brush.drawRings(painter, QSizeF(canvas), at.latitude, at.longitude, c.p / pxPerMeter,
                            c.s / pxPerMeter, c.dashed);
        }
        {
            QPainter painter(&expected);
            paintReference(painter, rectOf(c.s / pxPerMeter), rectOf(c.p / pxPerMeter), c.dashed);
        }
        int lit = 0, off = 0, worst = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                const int d =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                lit += qRed(b) + qGreen(b) + qBlue(b) > 0 ? 1 : 0;
                off += d > 24 ? 1 : 0;
                worst = std::max(worst, d);
            }
        }
        EXPECT_GT(lit, 2000);
        // Only edge pixels, where anti-aliasing and a one-pixel ramp part, differ more.
        EXPECT_LT(off, lit / c.offShare) << "worst " << worst << " of " << lit;
    }
}

// The canvas sits inside a larger image, so what is drawn beside it shows.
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
        QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.translate(100, 100);
            brush.drawRings(painter, QSizeF(400, 400), 0, longitude, pMeters, sMeters);
        }
        bool lit = false;
        for (int y = 0; y < image.height() && !lit; ++y) {
            for (int x = 0; x < 100 && !lit; ++x) {
                lit = image.pixel(x, y) != QColor(Qt::black).rgb();
            }
        }
        EXPECT_EQ(lit, drawn);
    }
}

// Both fronts grow by `grow` px; the radii snap to a quarter pixel, so a frame
// whose key stays the same has nothing new to draw.
TEST(WaveRingBrush, EqualKeysDrawEqualPixelsAndAQuarterPixelChangesTheKey) {
    const QSize canvas(400, 400);
    const MapCamera camera({0, 0}, 6, QSizeF(canvas));
    const WaveRingBrush brush(camera);
    const double pxPerMeter = camera.worldWidth() / 360.0 / 111320.0;
    const struct {
        const char* name;
        QPointF centre;
        double grow;
        bool sameKey;
    } cases[] = {
        {"a tenth of a pixel", {200, 200}, 0.1, true},
        {"a fifth of a pixel", {200, 200}, 0.2, false},
        {"off the canvas", {-1000, 200}, 5.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LatLng at = camera.screenToLatLng(c.centre);
        const auto draw = [&](double grow, bool dashed) {
            QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            brush.drawRings(painter, QSizeF(canvas), at.latitude, at.longitude,
                            (120 + grow) / pxPerMeter, (80 + grow) / pxPerMeter, dashed);
            return image;
        };
        const auto key = [&](double grow) {
            return brush.ringsKey(QSizeF(canvas), at.latitude, at.longitude,
                                  (120 + grow) / pxPerMeter, (80 + grow) / pxPerMeter);
        };
        EXPECT_EQ(key(0) == key(c.grow), c.sameKey);
        for (const bool dashed : {false, true}) {
            EXPECT_EQ(draw(0, dashed) == draw(c.grow, dashed), c.sameKey) << "dashed " << dashed;
        }
    }
}

// Images the rings cannot write pixels into directly (here one whose colours
// are not premultiplied) get the same rings from Qt's fills, solid and dashed.
TEST(WaveRingBrush, OtherImageFormatsGetTheSameRings) {
    const QSize canvas(400, 300);
    const MapCamera camera({0, 0}, 6, QSizeF(canvas));
    const WaveRingBrush brush(camera);
    const double pxPerMeter = camera.worldWidth() / 360.0 / 111320.0;
    const LatLng at = camera.screenToLatLng({180.3, 160.6});
    for (const bool dashed : {false, true}) {
        SCOPED_TRACE(dashed);
        const auto draw = [&](QImage::Format format) {
            QImage image(canvas, format);
            image.fill(Qt::black);
            QPainter painter(&image);
            brush.drawRings(painter, QSizeF(canvas), at.latitude, at.longitude, 130 / pxPerMeter,
                            90 / pxPerMeter, dashed);
            return image;
        };
        const QImage direct = draw(QImage::Format_ARGB32_Premultiplied);
        const QImage qtFilled = draw(QImage::Format_ARGB32);
        int lit = 0, off = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb a = direct.pixel(x, y), b = qtFilled.pixel(x, y);
                lit += qRed(b) + qGreen(b) + qBlue(b) > 0 ? 1 : 0;
                off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))}) > 2
                           ? 1
                           : 0;
            }
        }
        EXPECT_GT(lit, 2000);
        // Only where a circle of Qt's outline and a pixel's centre nearly meet.
        EXPECT_LT(off, lit / 100) << off << " of " << lit;
    }
}

}  // namespace
}  // namespace varnek::wave_ring_brush_test
