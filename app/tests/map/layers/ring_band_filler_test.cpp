/*
 * Holds ring_band_filler::fill against Qt's own gradient painting, pixel by pixel. Each comparison
 * starts from the same backdrop and painter setup, runs one fill on a copy, and counts the pixels
 * that differ. Dashed rings are measured against the filler's own undashed ring, so they must
 * match exactly, while the match with Qt allows small rounding differences. Where the filler
 * declines, it must return false with nothing drawn, so that a caller can still hand the band to
 * Qt.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "map/layers/ring_band_filler.h"
#include "map/layers/ring_shading.h"

namespace varnek::ring_band_filler_test {
namespace {

constexpr QSize kCanvas(96, 96);

// A front's glow, halo and core about `radius`, as the wave rings shade them:
// clear at both circles of the band.
QRadialGradient frontShade(double radius) {
    // Three strokes on one radius, from wide and faint to narrow and opaque, so the shade changes
    // across the whole band.
    const std::array<RingTint, 3> tints{ring_shading::stroke(0x8DE9FF, 0.10, radius, 13.0, 1.0),
                                        ring_shading::stroke(0x8DE9FF, 0.24, radius, 6.24, 1.0),
                                        ring_shading::stroke(0x8DE9FF, 1.0, radius, 2.6, 1.0)};
    const auto [nearest, furthest] = ring_shading::reach(tints);
    // The extra unit on both sides puts the gradient's ends beyond the outermost tints. For a
    // small ring, such as radius 4, the inner end would drop below zero, and max() holds it at the
    // centre.
    return ring_shading::gradient(tints, std::max(0.0, nearest - 1.0), furthest + 1.0);
}

// Opaque and different at every pixel, so a wrong blend shows.
QImage backdrop(QImage::Format format) {
    QImage image(kCanvas, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // 7 and 5 share no factor with 256, so across 96 pixels no red value repeats along a
            // row and no green value along a column. A pixel taken from the wrong place therefore
            // shows up.
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
        }
    }
    return image;
}

// What Qt paints for the band: the gradient over the annulus, aliased.
void qtFill(QPainter& painter, const QRadialGradient& shade) {
    QPainterPath band;
    // Both ellipses run the same way round, so only the odd-even rule leaves the inner one as a
    // hole. A winding fill would paint the full disc.
    band.setFillRule(Qt::OddEvenFill);
    band.addEllipse(QPointF(0, 0), shade.radius(), shade.radius());
    band.addEllipse(QPointF(0, 0), shade.focalRadius(), shade.focalRadius());
    painter.fillPath(band, shade);
}

struct Difference {
    // Pixels where at least one channel differs, however little.
    int pixels = 0;
    int worst = 0;  // channel levels
};

// The loops follow the size of `a`, so both images must have the same dimensions.
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference difference;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            difference.pixels += d > 0 ? 1 : 0;
            difference.worst = std::max(difference.worst, d);
        }
    }
    return difference;
}

using PainterSetup = std::function<void(QPainter&)>;

// The finished image together with the filler's answer, since a case has to check both.
struct Painted {
    QImage image;
    bool filled = false;
};

// The image comes by value and detaches when painted on, so one start image can serve several
// runs. The setup goes first because the fill has to meet the transform, clip and opacity already
// in place.
Painted paintWith(QImage image, const PainterSetup& setup, const std::function<bool(QPainter&)>& fill) {
    Painted painted{std::move(image)};
    QPainter painter(&painted.image);
    setup(painter);
    painted.filled = fill(painter);
    return painted;
}

TEST(RingBandFiller, PaintsWhatQtPaintsForTheBand) {
    const struct {
        const char* name;
        QImage::Format format;
        double radius;
        PainterSetup setup;
        // At 2 the painter sees the 96 pixels as 48 units, so (24, 24) is still the middle and a
        // radius of 12 covers 24 pixels.
        double pixelRatio = 1.0;
    } cases[] = {
        {"plain", QImage::Format_ARGB32_Premultiplied, 30,
         [](QPainter& p) { p.translate(48.3, 47.6); }},
        {"RGB32", QImage::Format_RGB32, 30, [](QPainter& p) { p.translate(48.3, 47.6); }},
        {"scaled unevenly and translated", QImage::Format_ARGB32_Premultiplied, 16,
         [](QPainter& p) {
             // Translating first keeps the offset unscaled, and the ring becomes an ellipse of
             // 30.4 by 25.6 pixels. In the other order the scale would also multiply the offset.
             p.translate(40.25, 52.5);
             p.scale(1.9, 1.6);
         }},
        {"pixel ratio 2", QImage::Format_ARGB32_Premultiplied, 12,
         [](QPainter& p) { p.translate(24, 24); }, 2.0},
        {"rect clip", QImage::Format_ARGB32_Premultiplied, 30,
         [](QPainter& p) {
             // Set before the translation, so the rectangle is in image coordinates: columns 20 to
             // 69 and rows 10 to 49.
             p.setClipRect(QRect(20, 10, 50, 40));
             p.translate(48.3, 47.6);
         }},
        {"partly off the image", QImage::Format_ARGB32_Premultiplied, 40,
         [](QPainter& p) { p.translate(-12.5, 80.2); }},
        {"inner radius 0", QImage::Format_ARGB32_Premultiplied, 4,
         [](QPainter& p) { p.translate(48.3, 47.6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage start = backdrop(c.format);
        // The ratio has to be on the image before a painter opens on it, and both copies inherit
        // it.
        start.setDevicePixelRatio(c.pixelRatio);
        const QRadialGradient shade = frontShade(c.radius);
        const Painted ours = paintWith(start, c.setup, [&](QPainter& p) {
            return ring_band_filler::fill(p, shade);
        });
        const Painted qt = paintWith(start, c.setup, [&](QPainter& p) {
            qtFill(p, shade);
            return true;
        });
        ASSERT_TRUE(ours.filled);
        const Difference changed = differenceOf(start, qt.image);
        // Guards against an empty comparison: if the band fell outside the clip or the image, both
        // results would equal the backdrop and agree trivially.
        EXPECT_GT(changed.pixels, 100);
        const Difference difference = differenceOf(ours.image, qt.image);
        EXPECT_LE(difference.worst, 2) << difference.pixels << " pixels differ";
    }
}

// A dash holds the pixels whose centres lie within its angles, about the
// ring's centre in user space.
TEST(RingBandFiller, DashesKeepOnlyThePixelsWithinTheirAngles) {
    const QPointF centre(48.3, 47.6);
    const struct {
        const char* name;
        // Angles are in radians and may leave the range of a single turn. As y grows downwards,
        // they run clockwise on the screen.
        std::vector<AngleSpan> dashes;
    } cases[] = {
        {"short dashes, across 0 and π", {{-0.3, 0.4}, {1.0, 1.2}, {2.9, 3.5}, {4.0, 5.2}}},
        {"beyond one turn", {{5.0, 6.9}}},
        {"longer than half a turn", {{-2.5, 2.0}}},
        {"the whole ring", {{1.0, 1.0 + 2 * std::numbers::pi}}},
    };
    const QRadialGradient shade = frontShade(30);
    const PainterSetup setup = [&](QPainter& p) { p.translate(centre); };
    const QImage start = backdrop(QImage::Format_ARGB32_Premultiplied);
    // The undashed ring supplies the expected colours, so a dash may leave pixels out but not
    // shade them differently.
    const Painted whole = paintWith(start, setup, [&](QPainter& p) {
        return ring_band_filler::fill(p, shade);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Painted dashed = paintWith(start, setup, [&](QPainter& p) {
            return ring_band_filler::fill(p, shade, c.dashes);
        });
        ASSERT_TRUE(dashed.filled);
        QImage expected = start;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const double angle = std::atan2(y + 0.5 - centre.y(), x + 0.5 - centre.x());
                const bool within = std::any_of(c.dashes.begin(), c.dashes.end(), [&](auto dash) {
                    // Raises the pixel's angle by whole turns to the first value not below `from`.
                    // For the dash 5.0 to 6.9, an angle of 0.3 gains one turn and becomes 6.58,
                    // which is inside; 1.0 becomes 7.28, which is outside.
                    const double turns = std::ceil((dash.from - angle) / (2 * std::numbers::pi));
                    return angle + turns * 2 * std::numbers::pi <= dash.to;
                });
                if (within) {
                    // Pixels within the angles but off the band are copied too, which does no harm
                    // because the whole ring left them as the backdrop.
                    expected.setPixel(x, y, whole.image.pixel(x, y));
                }
            }
        }
        EXPECT_EQ(differenceOf(dashed.image, expected).pixels, 0);
    }
}

TEST(RingBandFiller, LeavesOtherDevicesAndPainterStatesToQt) {
    const QRadialGradient shade = frontShade(30);
    const std::array<AngleSpan, 1> dash{{{0.0, 1.0}}};
    // `nothing` is the yardstick: a picture whose painter was opened and closed without drawing.
    QPicture picture, nothing;
    {
        // The inner scope ends the painter, which completes the recording before its size is read.
        QPainter painter(&picture);
        EXPECT_FALSE(ring_band_filler::fill(painter, shade));
        EXPECT_FALSE(ring_band_filler::fill(painter, shade, dash));
    }
    { QPainter painter(&nothing); }
    EXPECT_EQ(picture.size(), nothing.size());

    const struct {
        const char* name;
        QImage::Format format;
        PainterSetup setup;
    } cases[] = {
        {"16-bit image", QImage::Format_RGB16, [](QPainter&) {}},
        {"rotated", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.rotate(10); }},
        {"mirrored", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.scale(-1, 1); }},
        {"oval clip", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setClipRegion(QRegion(10, 10, 60, 60, QRegion::Ellipse)); }},
        {"half opacity", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setOpacity(0.5); }},
        {"additive", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage start = backdrop(c.format);
        const Painted painted = paintWith(start, c.setup, [&](QPainter& p) {
            p.translate(48, 48);
            return ring_band_filler::fill(p, shade);
        });
        EXPECT_FALSE(painted.filled);
        // A refusal has to come before the first pixel is written. Otherwise Qt's painting would
        // blend over a half-drawn band.
        EXPECT_EQ(painted.image, start);
    }
}

}  // namespace
}  // namespace varnek::ring_band_filler_test
