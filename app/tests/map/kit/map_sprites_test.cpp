#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/dot_sprites.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/ring_border.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/device_pixels.h"
#include "map/layers/cities/city_label_image.h"
#include "map/layers/cities/city_label_painter.h"

namespace varnek {
namespace {

QImage canvas(QSize size, double ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(40, 40, 40));
    return image;
}

TEST(DotSprites, ADotIsCentredOnTheDevicePixelUnderItsPoint) {
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        DotSprites sprites;
        const QImage sprite = sprites.spriteFor({3.0, Qt::white, Qt::transparent, 0.0}, ratio);
        ASSERT_EQ(sprite.width() % 2, 1);
        QImage image = canvas(QSize(40, 40), ratio);
        {
            QPainter painter(&image);
            const DevicePixels devicePixels(painter);
            DotSprites::draw(painter, sprite, QPointF(20.3, 17.8) * ratio);
        }
        // The pixel under the point is the dot's middle: its neighbours at
        // equal distances on either side agree.
        const QPoint middle(static_cast<int>(20.3 * ratio), static_cast<int>(17.8 * ratio));
        const int reach = static_cast<int>(std::lround(3 * ratio));
        EXPECT_EQ(image.pixel(middle), qRgb(255, 255, 255));
        const auto red = [&image](QPoint at) { return qRed(image.pixel(at)); };
        EXPECT_NEAR(red(middle - QPoint(reach, 0)), red(middle + QPoint(reach, 0)), 2);
        EXPECT_NEAR(red(middle - QPoint(0, reach)), red(middle + QPoint(0, reach)), 2);
        EXPECT_GT(red(middle + QPoint(reach, 0)), 40);
        EXPECT_EQ(image.pixel(middle + QPoint(reach + 2, 0)), qRgb(40, 40, 40));
    }
}

TEST(DotSprites, LayersThatShareTheSpritesDrawEachLookOnceAndStartOverPastTheLimit) {
    const auto sprites = std::make_shared<DotSprites>();
    const MapCamera camera({0, 0}, 4, QSizeF(200, 200));
    QImage image = canvas(QSize(200, 200), 2.0);
    QPainter painter(&image);
    // Hundreds of colours, as a layer of stations by hue may have.
    QList<MapCircle> circles;
    for (int hue = 0; hue < 360; ++hue) {
        circles.append({{hue / 60.0, hue / 60.0}, 4, QColor::fromHsv(hue, 200, 230)});
    }
    const DotLook first{4, circles.first().color, Qt::transparent, 0.0};
    // A view that makes a new layer at every camera change.
    qint64 firstKey = 0;
    for (int frame = 0; frame < 3; ++frame) {
        CircleLayer(circles, MapLayerCaching::Live, sprites).paint(painter, camera);
        if (frame == 0) {
            firstKey = sprites->spriteFor(first, 2.0).cacheKey();
        }
    }
    EXPECT_EQ(sprites->cachedCount(), 360);
    EXPECT_EQ(sprites->spriteFor(first, 2.0).cacheKey(), firstKey);
    // Zooming makes a new radius every frame: the table does not grow without end.
    for (int look = 0; look < DotSprites::kMaxSprites; ++look) {
        sprites->spriteFor({1.0 + look / 10000.0, Qt::red, Qt::transparent, 0.0}, 2.0);
    }
    EXPECT_LE(sprites->cachedCount(), DotSprites::kMaxSprites);
    EXPECT_NE(sprites->spriteFor(first, 2.0).cacheKey(), firstKey);
}

// While the zoom moves, each frame brings every look a new radius: drawn to
// the nearest quarter of a device pixel, a zoom across a level and a half
// makes a few sprites per look instead of one a frame, and the first settled
// frame draws the exact radius again.
TEST(DotSprites, AMovingZoomMakesAFewSpritesPerLookAndASettledFrameTheExactOne) {
    const auto sprites = std::make_shared<DotSprites>();
    QImage image = canvas(QSize(200, 200), 2.0);
    QPainter painter(&image);
    const auto radiusAt = [](double zoom) { return 3.0 * (0.5 + (zoom - 3.0) / 8.0 * 0.85); };
    const auto dots = [&](double zoom) {
        QList<MapCircle> circles;
        for (int hue = 0; hue < 360; hue += 36) {
            circles.append({{30, 140}, radiusAt(zoom), QColor::fromHsv(hue, 200, 230)});
        }
        return CircleLayer(circles, MapLayerCaching::Live, sprites);
    };
    const auto camera = [](double zoom) {
        return MapCamera({30, 140}, zoom, QSizeF(200, 200)).withSize(QSizeF(200, 200), 2.0);
    };
    double zoom = 6.0;
    for (int frame = 0; frame < 60; ++frame, zoom += 0.025) {
        dots(zoom).paintWhileZooming(painter, camera(zoom));
    }
    // Device radii from 4.9 to 5.9: quarter pixels 20 to 23 for each of 10 colours.
    EXPECT_EQ(sprites->cachedCount(), 40);
    const QImage exact = sprites->spriteFor({radiusAt(zoom), QColor::fromHsv(0, 200, 230),
                                             Qt::transparent, 0.0},
                                            2.0);
    EXPECT_EQ(sprites->cachedCount(), 41);
    dots(zoom).paint(painter, camera(zoom));
    EXPECT_EQ(sprites->cachedCount(), 50);
    EXPECT_EQ(sprites->spriteFor({radiusAt(zoom), QColor::fromHsv(0, 200, 230), Qt::transparent,
                                  0.0},
                                 2.0)
                  .cacheKey(),
              exact.cacheKey());
}

TEST(CityLabelPainting, TheTextLandsWhereAScaledCopyAtItsLogicalPlacePutsIt) {
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const CityLabel label{{40.37, 30.61}, QStringLiteral("大阪"), 1};
        const QImage text = CityLabelImageCache::imageFor(label.name, label.tier, ratio);
        const double padding = CityLabelImageCache::kPaddingPx;
        const QPointF origin = label.point + QPointF(CityLabelPainter::kTextGap,
                                                     -(text.height() / ratio - 2 * padding) / 2);
        QImage expected = canvas(QSize(160, 60), ratio);
        {
            QPainter painter(&expected);
            painter.drawImage(QRectF(origin - QPointF(padding, padding), text.size() / ratio),
                              text);
        }
        QImage painted = canvas(QSize(160, 60), ratio);
        {
            QPainter painter(&painted);
            CityLabelPainter({label}, ratio).paint(painter);
        }
        // Right of the dot the two agree to the pixel.
        const int from = static_cast<int>(std::ceil((label.point.x() + 4) * ratio));
        const QRect textArea(from, 0, painted.width() - from, painted.height());
        EXPECT_EQ(painted.copy(textArea), expected.copy(textArea));
    }
}

// A ring around the view that passes through it three times, and starts outside.
QList<LatLng> zigzagRing() {
    QList<LatLng> ring;
    for (int i = 0; i <= 40; ++i) {
        const double longitude = -30 + 1.5 * i;
        ring.append({(i % 8 < 4 ? 1.0 : -1.0) * (i % 4) * 3.0, longitude});
    }
    ring.append({-40, 30});
    ring.append({-40, -30});
    return ring;
}

TEST(MapLayers, APolygonBorderGivesTheSamePixelsAsItsWholeRingStroked) {
    struct Case {
        const char* what;
        QList<LatLng> ring;
        double border;
    };
    QList<LatLng> circle;
    for (int i = 0; i < 90; ++i) {
        const double angle = 2 * std::numbers::pi * i / 90;
        circle.append({2 * std::sin(angle), 2 * std::cos(angle)});
    }
    for (const Case& c : {Case{"through the view", zigzagRing(), 1.0},
                          Case{"wide pen", zigzagRing(), 3.0},
                          Case{"inside the view", circle, 1.0}}) {
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message() << c.what << " at ratio " << ratio);
            const MapCamera camera({0, 0}, 5, QSizeF(300, 200), ratio);
            const MapPolygon polygon{c.ring, {}, Qt::transparent, QColor("#5A5A5A"), c.border};
            QImage painted = canvas(QSize(300, 200), ratio);
            {
                QPainter painter(&painted);
                PolygonLayer({polygon}).paint(painter, camera);
            }
            QImage whole = canvas(QSize(300, 200), ratio);
            {
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                QPolygonF screen;
                for (const LatLng& point : c.ring) {
                    screen.append(camera.latLngToScreen(point));
                }
                painter.setPen(QPen(polygon.borderColor, c.border, Qt::SolidLine, Qt::RoundCap,
                                    Qt::RoundJoin));
                painter.drawPolygon(screen);
            }
            EXPECT_EQ(painted, whole);
        }
    }
}

TEST(RingBorder, KeepsOnlyTheRunsNearTheRectangleWithOneSegmentMoreEachSide) {
    // A square ring of 400 points, 100 a side, around a rectangle that only
    // the bottom side's middle passes through.
    QPolygonF ring;
    for (int i = 0; i < 100; ++i) ring.append({-500.0 + 10 * i, 100.0});   // bottom, east
    for (int i = 0; i < 100; ++i) ring.append({500.0, 100.0 - 10 * i});    // right, north
    for (int i = 0; i < 100; ++i) ring.append({500.0 - 10 * i, -900.0});   // top, west
    for (int i = 0; i < 100; ++i) ring.append({-500.0, -900.0 + 10 * i});  // left, south
    QPainterPath path;
    ring_border::addPartsWithin(path, ring, QRectF(-20, 90, 40, 20));
    // Segments from x = -20 to 20 touch it (x -30..-20 to 20..30): 6 of them
    // and one more on each side, one open subpath of 9 points.
    ASSERT_EQ(path.elementCount(), 9);
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(-40, 100));
    EXPECT_EQ(QPointF(path.elementAt(8)), QPointF(40, 100));

    // A run across the ring's first vertex stays one subpath.
    QPainterPath wrapped;
    ring_border::addPartsWithin(wrapped, ring, QRectF(-510, 90, 20, 20));
    int moves = 0;
    for (int i = 0; i < wrapped.elementCount(); ++i) {
        moves += wrapped.elementAt(i).isMoveTo() ? 1 : 0;
    }
    EXPECT_EQ(moves, 1);

    // All of it near: the ring whole and closed.
    QPainterPath whole;
    ring_border::addPartsWithin(whole, ring, QRectF(-600, -1000, 1200, 1200));
    EXPECT_EQ(whole.elementCount(), ring.size() + 1);
    EXPECT_EQ(QPointF(whole.elementAt(whole.elementCount() - 1)), ring.first());
}

}  // namespace
}  // namespace varnek
