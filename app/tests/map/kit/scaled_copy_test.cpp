#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "map/kit/render/scaled_copy.h"

namespace varnek {
namespace {

// Each pixel names its own place: red and green the column, blue the row.
QImage numberedImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x & 0xff, x >> 8, y));
        }
    }
    return image;
}

QPoint placeOf(QRgb pixel) {
    return {qRed(pixel) | (qGreen(pixel) << 8), qBlue(pixel)};
}

constexpr QRgb kUntouched = 0xff808080;

QImage canvas(QImage::Format format = QImage::Format_RGB32) {
    QImage image(300, 200, format);
    image.fill(kUntouched);
    return image;
}

struct Case {
    const char* name;
    QRectF target;
    QRect part;
    QPoint translation;  // of the painter, in device pixels
};

// Our copy against Qt's own unsmoothed scaling of the same image: the same
// pixels are painted, and each takes the same image pixel or, where the two
// round a pixel centre differently, its neighbour. An exact double size
// lands on both alike, pixel for pixel.
TEST(ScaledCopy, PaintsWhatQtDrawsUnsmoothedWithinAPixelOfTheImage) {
    const QImage image = numberedImage(QSize(64, 48));
    const Case cases[] = {
        {"twice the size on whole pixels", QRectF(10, 20, 128, 96), QRect(0, 0, 300, 200), {}},
        {"up by 1.41 off the grid", QRectF(10.3, 7.6, 90.5, 67.9), QRect(0, 0, 300, 200), {}},
        {"up by 2.83, partly outside", QRectF(-40.4, -30.2, 181.1, 135.8), QRect(0, 0, 300, 200),
         {}},
        {"down to 0.7", QRectF(100.5, 50.25, 44.8, 33.6), QRect(0, 0, 300, 200), {}},
        {"only a part", QRectF(10.3, 7.6, 181.1, 135.8), QRect(40, 30, 57, 41), {}},
        {"moved by the painter", QRectF(10.3, 7.6, 90.5, 67.9), QRect(0, 0, 150, 100), {21, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage ours = canvas();
        QImage qt = canvas();
        {
            QPainter painter(&ours);
            painter.translate(c.translation);
            ASSERT_TRUE(scaled_copy::draw(painter, c.target, image, c.part));
        }
        {
            QPainter painter(&qt);
            painter.translate(c.translation);
            painter.setClipRect(c.part);
            painter.drawImage(c.target, image);
        }
        const QRectF placed = c.target.translated(c.translation);
        const bool exact = c.target == QRectF(10, 20, 128, 96);
        int compared = 0;
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb mine = ours.pixel(x, y);
                const QRgb theirs = qt.pixel(x, y);
                if (exact) {
                    ASSERT_EQ(mine, theirs) << x << "," << y;
                    continue;
                }
                // Where a pixel's centre lies within half a pixel of the target's edge
                // the two may round it in or out.
                const QPointF centre(x + 0.5, y + 0.5);
                const bool nearEdge = std::abs(centre.x() - placed.left()) < 0.5 ||
                                      std::abs(centre.x() - placed.right()) < 0.5 ||
                                      std::abs(centre.y() - placed.top()) < 0.5 ||
                                      std::abs(centre.y() - placed.bottom()) < 0.5;
                if (nearEdge) {
                    continue;
                }
                ASSERT_EQ(mine == kUntouched, theirs == kUntouched) << x << "," << y;
                if (mine != kUntouched) {
                    const QPoint offset = placeOf(mine) - placeOf(theirs);
                    ASSERT_LE(std::abs(offset.x()), 1) << x << "," << y;
                    ASSERT_LE(std::abs(offset.y()), 1) << x << "," << y;
                    ++compared;
                }
            }
        }
        if (!exact) {
            EXPECT_GT(compared, 100);
        }
    }
}

// Anything but a plain copy of opaque pixels in device pixels is left to Qt,
// with the target untouched.
TEST(ScaledCopy, LeavesEveryOtherDrawingToQt) {
    const QImage opaque = numberedImage(QSize(16, 16));
    const QRectF target(5.5, 5.5, 40, 40);
    const QRect all(0, 0, 300, 200);
    struct Fallback {
        const char* name;
        QImage::Format canvasFormat;
        QImage image;
        std::function<void(QPainter&)> setUp;
    };
    const Fallback fallbacks[] = {
        {"an image with alpha", QImage::Format_RGB32,
         opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied), [](QPainter&) {}},
        {"a 16-bit target", QImage::Format_RGB16, opaque, [](QPainter&) {}},
        {"a scaled painter", QImage::Format_RGB32, opaque,
         [](QPainter& painter) { painter.scale(2.0, 2.0); }},
        {"a rotated painter", QImage::Format_RGB32, opaque,
         [](QPainter& painter) { painter.rotate(10.0); }},
        {"half a pixel's move", QImage::Format_RGB32, opaque,
         [](QPainter& painter) { painter.translate(0.5, 0.0); }},
        {"half opacity", QImage::Format_RGB32, opaque,
         [](QPainter& painter) { painter.setOpacity(0.5); }},
        {"an oval clip", QImage::Format_RGB32, opaque,
         [](QPainter& painter) { painter.setClipRegion(QRegion(0, 0, 60, 60, QRegion::Ellipse)); }},
    };
    for (const Fallback& fallback : fallbacks) {
        SCOPED_TRACE(fallback.name);
        QImage image = canvas(fallback.canvasFormat);
        const QImage before = image.copy();
        {
            QPainter painter(&image);
            fallback.setUp(painter);
            EXPECT_FALSE(scaled_copy::draw(painter, target, fallback.image, all));
        }
        EXPECT_EQ(image, before);
    }
}

}  // namespace
}  // namespace varnek
