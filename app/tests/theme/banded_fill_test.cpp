/*
 * Proves that two drawing helpers, fillRoundedBox and drawImageStretched, give exactly the pixels
 * of the single QPainter call they stand for. Each case is painted twice into a fresh image, once
 * through the helper and once through plain QPainter, and the two images must be equal without
 * tolerance. Fractional positions, device pixel ratios and translucent colours are chosen so that
 * a seam between bands would change at least some pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "theme/banded_fill.h"

namespace varnek {
namespace {

// All lengths are logical units; pixelRatio turns them into device pixels. With ratio 1.25, offset
// 37 and box top 101.3, the edge lies at (37 + 101.3) × 1.25 = 172.875, inside a pixel row.
struct BoxCase {
    const char* name;
    double pixelRatio;
    QPointF offset;  // where the painter's origin sits, as a widget inside a window
    QRectF box;
    double radius;
    QColor color;
};

QColor translucent(int r, int g, int b, double alpha) {
    QColor color(r, g, b);
    color.setAlphaF(float(alpha));
    return color;
}

// The box painted on a backdrop of stripes, so a band drawn twice or left out shows.
QImage painted(const BoxCase& each, bool banded) {
    const QSize logical(400, 700);
    // The image is allocated in device pixels, so 400 × 700 at 1.25 becomes 500 × 875. Setting the
    // ratio afterwards lets the painter go on working in logical units.
    QImage image(logical * each.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(each.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int y = 0; y < logical.height(); y += 7) {
        painter.fillRect(QRectF(0, y, logical.width(), 3), QColor(30, 90, 160));
    }
    // Comes after the stripes, so the backdrop stays in place and only the box moves with the
    // offset.
    painter.translate(each.offset);
    if (banded) {
        // The painter arrives with no brush and no anti-aliasing set, so the helper has to bring
        // its own settings to match the other branch.
        fillRoundedBox(painter, each.box, each.radius, each.color);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(each.color);
        painter.drawRoundedRect(each.box, each.radius, each.radius);
    }
    return image;
}

TEST(FillRoundedBox, PaintsThePixelsOfOneRoundedRectAtEveryScale) {
    const BoxCase cases[] = {
        {"tall translucent box at 1x",
         1.0,
         {12, 40},
         {0, 412.37, 336, 231.6},
         12,
         translucent(40, 50, 60, 0.7)},
        {"opaque box on whole pixels", 1.0, {0, 0}, {10, 20, 300, 120}, 12, QColor(255, 200, 0)},
        {"fractional scale and offset",
         1.25,
         {12, 37},
         {0.5, 101.3, 301.7, 177.9},
         12,
         translucent(200, 30, 30, 0.55)},
        {"2x", 2.0, {12, 12}, {0, 51.8, 336, 140.2}, 12, translucent(250, 250, 250, 0.3)},
        {"3x with a box shorter than its band",
         3.0,
         {5, 9},
         {3, 7.4, 90, 5.1},
         2,
         translucent(10, 200, 90, 0.8)},
    };
    // QImage compares pixel by pixel, so a difference of one step in one channel already fails.
    for (const BoxCase& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(painted(each, true), painted(each, false));
    }
}

struct ImageCase {
    const char* name;
    double pixelRatio;
    QRectF target;
    double opacity;
    QPainter::RenderHints hints;
    QRectF clip;  // the painter's clip before the draw; none when empty
};

// A tile-sized picture with fine detail and translucency, so a row sampled from
// the wrong place or blended twice shows.
QImage tilePicture() {
    QImage tile(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            // The colour changes from pixel to pixel, and one pixel in three is opaque while the
            // others have alpha 120. For example, x = 1 and y = 2 gives (7, 10, 3) with alpha 255.
            tile.setPixelColor(
                x, y,
                QColor((x * 7) % 256, (y * 5) % 256, (x ^ y) % 256, (x + y) % 3 == 0 ? 255 : 120));
        }
    }
    return tile;
}

QImage drawn(const ImageCase& each, bool banded) {
    const QSize logical(600, 500);
    QImage image(logical * each.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(each.pixelRatio);
    image.fill(QColor(30, 90, 160));
    QPainter painter(&image);
    painter.setRenderHints(each.hints);
    painter.setOpacity(each.opacity);
    // An empty rectangle means no clip here. Setting it would cut away the whole drawing, and both
    // images would then match without testing anything.
    if (!each.clip.isEmpty()) {
        painter.setClipRect(each.clip);
    }
    if (banded) {
        // The helper has to respect the opacity, hints and clip already set on the painter, since
        // it is given none of them as arguments.
        drawImageStretched(painter, each.target, tilePicture());
    } else {
        painter.drawImage(each.target, tilePicture());
    }
    return image;
}

TEST(DrawImageStretched, DrawsThePixelsOfOneDrawImageAtEveryScale) {
    const QPainter::RenderHints smooth = QPainter::SmoothPixmapTransform;
    // The cases vary what decides how rows are sampled: shrinking, growing, no scaling, no
    // smoothing, and a target only 12.5 high. The clipped case puts the clip's left edge at 50.2 ×
    // 1.25 = 62.75 device pixels, so a helper that replaced the clip or rounded it differently
    // would show.
    const ImageCase cases[] = {
        {"shrunk smoothly to a fractional box", 1.0, {13.4, 27.8, 194.6, 194.6}, 0.8, smooth, {}},
        {"grown smoothly at 2x", 2.0, {-40.2, 101.5, 361.3, 361.3}, 1.0, smooth, {}},
        {"smooth and anti-aliased",
         1.0,
         {3.3, 5.7, 300.9, 290.1},
         0.55,
         smooth | QPainter::Antialiasing,
         {}},
        {"scaled without smoothing", 1.0, {10.5, 10.5, 400.2, 400.2}, 1.0, {}, {}},
        {"unscaled at 2x", 2.0, {20, 30, 128, 128}, 1.0, smooth, {}},
        {"shorter than a band", 1.0, {0, 0, 300, 12.5}, 1.0, smooth, {}},
        {"cut by the painter's clip at a fractional scale",
         1.25,
         {7.6, 11.1, 280.3, 280.3},
         0.7,
         smooth,
         {50.2, 0, 120.7, 203.4}},
    };
    for (const ImageCase& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(drawn(each, true), drawn(each, false));
    }
}

}  // namespace
}  // namespace varnek
