#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "theme/banded_fill.h"

namespace varnek {
namespace {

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
    QImage image(logical * each.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(each.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int y = 0; y < logical.height(); y += 7) {
        painter.fillRect(QRectF(0, y, logical.width(), 3), QColor(30, 90, 160));
    }
    painter.translate(each.offset);
    if (banded) {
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
    for (const BoxCase& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(painted(each, true), painted(each, false));
    }
}

}  // namespace
}  // namespace varnek
