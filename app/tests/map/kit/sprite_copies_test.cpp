#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

#include "map/kit/render/sprite_copies.h"

namespace varnek {
namespace {

// A translucent disc-like square of one colour, so overlaps show their order.
QImage discSprite(QRgb colour, int edge) {
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(QRectF(0.5, 0.5, edge - 1.0, edge - 1.0));
    return image;
}

struct CopiesCase {
    const char* name;
    QImage::Format format;
    std::function<void(QPainter&)> setUp;  // what a torus piece or a clip does to the painter
};

// The copies blend in the order they were added, wherever the painter puts
// them, as the images drawn one by one: the fetching ahead must change no pixel.
TEST(SpriteCopies, DrawTheImagesInTheirOrderAsQtDrawsThemOneByOne) {
    const QImage red = discSprite(qRgba(200, 0, 0, 200), 23);
    const QImage blue = discSprite(qRgba(0, 0, 180, 180), 40);
    const QList<std::pair<QPoint, QImage>> places = {
        {{10, 10}, red}, {{20, 15}, blue},  {{25, 20}, red}, {{-12, 30}, blue},
        {{90, 70}, red}, {{85, 60}, blue},  {{100, 5}, red}, {{40, 80}, blue},
        {{41, 81}, red}, {{115, 90}, blue}, {{60, 40}, red}, {{58, 38}, blue},
    };
    const CopiesCase cases[] = {
        {"plain", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}},
        {"without alpha", QImage::Format_RGB32, [](QPainter&) {}},
        {"moved by whole pixels", QImage::Format_RGB32,
         [](QPainter& painter) { painter.translate(-17, 9); }},
        {"clipped", QImage::Format_RGB32,
         [](QPainter& painter) { painter.setClipRect(QRect(15, 12, 70, 50)); }},
        {"moved by part of a pixel", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.translate(0.5, 0.25); }},
    };
    for (const CopiesCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected(128, 100, c.format);
        expected.fill(qRgb(30, 90, 30));
        QImage actual = expected.copy();
        {
            QPainter painter(&expected);
            c.setUp(painter);
            for (const auto& [at, image] : places) {
                painter.drawImage(at, image);
            }
        }
        {
            QPainter painter(&actual);
            c.setUp(painter);
            SpriteCopies copies;
            for (const auto& [at, image] : places) {
                copies.add(at, image);
            }
            copies.draw(painter);
        }
        EXPECT_EQ(actual, expected);
    }
}

}  // namespace
}  // namespace varnek
