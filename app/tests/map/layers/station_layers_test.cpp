/*
 * Checks how station readings become badges and dots on the map, from the pure choices down to the
 * pixels. badgesFor picks a tone for a reading, the image cache makes that tone's raster for a
 * look, the sprites resample it to the scale of the zoom, and the badge painter places it under
 * the current camera; the dots are a circle layer of their own. The later tests run StationLayers
 * against a scene and check which layers survive a pan, a zoom or new data by comparing layer
 * addresses and rendered pixels. Rasters are told apart by QImage cache keys, so an equal picture
 * made twice counts as new.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "live_layers_fixture.h"
#include "map/kit/layers/circle_layer.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/stations/station_badge_image_cache.h"
#include "map/layers/stations/station_badge_layer.h"
#include "map/layers/stations/station_badge_painter.h"
#include "map/layers/stations/station_layers.h"
#include "map/map_style.h"
#include "support/differing_pixels.h"
#include "support/eventually.h"
#include "theme/jma_palette.h"

namespace varnek::station_layers_test {
namespace {

Station reading(const QString& id, double lat, double lon, std::optional<double> shindo) {
    return Station{.id = id, .name = id, .lat = lat, .lon = lon, .shindo = shindo};
}

// A class starts at its lower bound and runs up to the next: 4.49 is still class 4 and 4.5 is 5弱.
// Five and six are split at the whole number, so 5.0 gives 5強, while 5.99 is already 6弱. Values
// above 6.5 stay at 7, and -0.6 lies below the lowest class and gets no badge.
TEST(StationBadges, IntensityPicksTheClassFromMinusHalfUp) {
    const struct {
        double shindo;
        const char* code;  // empty: no badge
        const char* label;
    } cases[] = {
        {-0.6, "", ""},      {-0.5, "1-", "0"},  {0.49, "1-", "0"},  {0.5, "1", "1"},
        {3.5, "4", "4"},     {4.49, "4", "4"},   {4.5, "5-", "5弱"}, {5.0, "5+", "5強"},
        {5.99, "6-", "6弱"}, {6.0, "6+", "6強"}, {6.5, "7", "7"},    {9.0, "7", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shindo);
        const QList<StationBadge> badges =
            station_layers::badgesFor({reading("A", 35, 139, c.shindo)});
        if (*c.code == '\0') {
            EXPECT_TRUE(badges.isEmpty());
            continue;
        }
        ASSERT_EQ(badges.size(), 1);
        EXPECT_EQ(badges[0].tone->code, QString::fromUtf8(c.code));
        EXPECT_EQ(badges[0].tone->label, QString::fromUtf8(c.label));
        EXPECT_EQ(badges[0].shape, StationBadgeShape::circle);
        EXPECT_EQ(badges[0].position, (LatLng{35, 139}));
    }
    // NaN needs turning away on its own: it compares false with every bound, so a plain range test
    // could let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(station_layers::badgesFor({reading("N", 35, 139, nan), reading("X", 35, 139, {})})
                    .isEmpty());
}

// The weak readings make the list 1250 long. If they counted, its last 800 entries would yield 640
// badges; with them skipped, stations 200 to 999 remain and the first latitude is 30.2. The badges
// are chosen from the end but returned in the order of the list.
TEST(StationBadges, OnlyTheLast800QualifyingStationsKeepTheirBadgesInPaintingOrder) {
    QList<Station> stations;
    for (int i = 0; i < 1000; ++i) {
        // Every fourth is too weak for a badge and must not use up the budget.
        stations.append(reading(QString::number(i), 30 + i * 0.001, 130, 1.0));
        if (i % 4 == 0) {
            stations.append(reading(QStringLiteral("weak"), 0, 0, -1.0));
        }
    }
    const QList<StationBadge> badges = station_layers::badgesFor(stations);
    ASSERT_EQ(badges.size(), station_layers::kMaxBadges);
    EXPECT_DOUBLE_EQ(badges.first().position.latitude, 30 + 200 * 0.001);
    EXPECT_DOUBLE_EQ(badges.last().position.latitude, 30 + 999 * 0.001);
    for (qsizetype i = 1; i < badges.size(); ++i) {
        ASSERT_LT(badges[i - 1].position.latitude, badges[i].position.latitude);
    }
}

TEST(StationVisibility, BoundsWidenedByHalfADegreeAlsoAcrossTheAntimeridian) {
    const LatLngBounds plain{30, 130, 40, 140};
    const LatLngBounds wrapped{30, 170, 40, -170};
    const struct {
        LatLngBounds bounds;
        double lat;
        double lon;
        bool visible;
    } cases[] = {
        {plain, 35, 140.5, true},  {plain, 35, 140.6, false},  {plain, 29.5, 135, true},
        {plain, 29.4, 135, false}, {plain, 40.5, 129.5, true}, {wrapped, 35, 175, true},
        {wrapped, 35, -175, true}, {wrapped, 35, 169.5, true}, {wrapped, 35, -169.5, true},
        {wrapped, 35, 0, false},   {wrapped, 41, 175, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.lat).arg(c.lon).toStdString());
        EXPECT_EQ(station_layers::isVisible(c.bounds, reading("A", c.lat, c.lon, 1.0)), c.visible);
    }
    // A camera over the antimeridian reports wrapped bounds; one wider than the world all of it.
    const LatLngBounds across =
        station_layers::visibleBounds(MapCamera({35, 180}, 5, QSizeF(800, 600)));
    EXPECT_GT(across.west, across.east);
    // At zoom 5 the world is 256 * 32 = 8192 px wide. Half the view is 400 px or 17.6 degrees, so
    // the west edge lies near 162.4.
    EXPECT_NEAR(across.west, 180 - 800 / 2.0 / (256 * 32) * 360, 1e-6);
    const LatLngBounds world =
        station_layers::visibleBounds(MapCamera({0, 0}, 1, QSizeF(800, 600)));
    EXPECT_EQ(world.west, -180);
    EXPECT_EQ(world.east, 180);
}

// The radius is the class rank times 0.14 plus 3, times a zoom factor that runs from 0.5 at zoom 3
// to 1.35 at zoom 11. An intensity of 0.7 has rank 1, so at zoom 7 it gives 3.14 * 0.925 = 2.90. A
// reading below the classes counts as rank 0, and zoom 12 uses the factor of zoom 11.
TEST(StationDots, RadiusGrowsWithTheClassAndTheZoom) {
    EXPECT_DOUBLE_EQ(station_layers::dotRadius(-2.0, 3), 3 * 0.5);
    EXPECT_DOUBLE_EQ(station_layers::dotRadius(0.7, 7), (0.14 + 3) * (0.5 + 4 / 8.0 * 0.85));
    EXPECT_DOUBLE_EQ(station_layers::dotRadius(6.6, 12), (9 * 0.14 + 3) * 1.35);
}

TEST(StationBadges, AccessibleLabelCountsBadgesPerLabelInOrderOfFirstOccurrence) {
    // Badges are looked up by code, but the text shows the tone's label: code 5- reads as 5弱.
    const auto badge = [](const char* code) {
        return StationBadge{{35, 139}, jma_palette::jmaToneForCode(QString::fromUtf8(code)), {}};
    };
    EXPECT_EQ(StationBadgeLayer::semanticsLabel({badge("1"), badge("5-"), badge("1")}),
              QStringLiteral("地图震度图标：震度1 2 个、震度5弱 1 个"));
}

class BadgeRasters : public ::testing::Test {
protected:
    static StationBadgeLook look(double ratio, double textScale = 1.0) {
        StationBadgeLook made = StationLayers::badgeLook(ratio);
        made.textScale = textScale;
        return made;
    }
    const JmaColorTone& tone = *jma_palette::jmaToneForCode(u"5-");
};

TEST_F(BadgeRasters, PlateOutlineShadowAndSizeFollowTheToneAndRatio) {
    // The raster adds 8 logical px on each side of the plate, where the shadow falls: (26 + 16) *
    // 2 = 84 device pixels. The probes below are therefore 8 px plus a depth into the plate, times
    // the ratio.
    const double a = tone.badgeSize;  // 26
    const QImage image = StationBadgeImageCache::imageFor(look(2), StationBadgeShape::circle, tone)
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.width(), static_cast<int>(std::ceil((a + 16) * 2)));
    EXPECT_EQ(image.height(), image.width());
    const int centre = image.width() / 2;
    // Inside the plate, above the label: the fill; on the rim: the ink.
    EXPECT_EQ(image.pixelColor(centre, static_cast<int>((8 + tone.borderWidth + 2) * 2)).rgb(),
              tone.fill.rgb());
    const QColor rim = image.pixelColor(centre, static_cast<int>((8 + tone.borderWidth / 2) * 2));
    EXPECT_LT(std::abs(rim.red() - tone.ink.red()) + std::abs(rim.green() - tone.ink.green()), 40);
    // Just outside the plate a soft black shadow; the corners stay clear.
    const QColor shadow = image.pixelColor(centre, static_cast<int>((8 - 1.5) * 2));
    EXPECT_EQ(shadow.red(), 0);
    EXPECT_GT(shadow.alpha(), 20);
    EXPECT_LT(shadow.alpha(), 0xAA);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The label is drawn in the ink at the centre of the plate.
    bool inked = false;
    for (int x = centre - 8; x <= centre + 8 && !inked; ++x) {
        inked = image.pixelColor(x, centre).rgb() == tone.ink.rgb();
    }
    EXPECT_TRUE(inked);
}

TEST_F(BadgeRasters, TextScaleAndRatioMakeNewRastersAndTheCacheStartsOverPast64) {
    const QImage first =
        StationBadgeImageCache::imageFor(look(1.25), StationBadgeShape::circle, tone);
    // A hit hands out the same image data, as the equal cache key shows, and leaves the count
    // alone. The cache is shared through static calls, so the count is compared with an earlier
    // one and not with a fixed number.
    const qsizetype held = StationBadgeImageCache::cachedCount();
    EXPECT_EQ(
        StationBadgeImageCache::imageFor(look(1.25), StationBadgeShape::circle, tone).cacheKey(),
        first.cacheKey());
    EXPECT_EQ(StationBadgeImageCache::cachedCount(), held);
    const QImage scaled =
        StationBadgeImageCache::imageFor(look(1.25, 1.3), StationBadgeShape::circle, tone);
    EXPECT_NE(scaled.cacheKey(), first.cacheKey());
    const QImage square =
        StationBadgeImageCache::imageFor(look(1.25), StationBadgeShape::square, tone);
    EXPECT_NE(square.cacheKey(), first.cacheKey());
    // The corner of a rounded square is filled where a circle's is not.
    const QImage squareArgb = square.convertToFormat(QImage::Format_ARGB32);
    const QImage circleArgb = first.convertToFormat(QImage::Format_ARGB32);
    // Device pixel 13 is 2.8 logical px into the plate's box, along its diagonal.
    EXPECT_EQ(squareArgb.pixelColor(13, 13).alpha(), 255);
    // This point is 10.2 px from the plate's centre both ways, or 14.4 px along the diagonal, and
    // so outside the circle's radius of 13, where there is just shadow.
    EXPECT_LT(circleArgb.pixelColor(13, 13).alpha(), 255);

    // Bad ratios count as 1.
    const QImage one = StationBadgeImageCache::imageFor(look(1), StationBadgeShape::circle, tone);
    // None of these ratios could give an image a usable size. They share the cache entry of ratio
    // 1, as the equal keys show, so they add no rasters of their own.
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(
            StationBadgeImageCache::imageFor(look(bad), StationBadgeShape::circle, tone).cacheKey(),
            one.cacheKey());
    }
    EXPECT_EQ(one.width(), static_cast<int>(std::ceil(tone.badgeSize + 16)));

    qsizetype most = 0;
    bool startedOver = false;
    // Ratios 3.00 to 3.79 ask for 80 new rasters, more than the cache holds. The count may reach
    // one above the limit; the next new raster then finds the cache emptied and is stored alone,
    // which leaves a count of 1. Reading the count on both sides of each call catches that drop.
    for (int i = 0; i < 80; ++i) {
        const qsizetype before = StationBadgeImageCache::cachedCount();
        StationBadgeImageCache::imageFor(look(3 + i * 0.01), StationBadgeShape::circle, tone);
        const qsizetype after = StationBadgeImageCache::cachedCount();
        startedOver = startedOver || (before > 64 && after == 1);
        most = std::max(most, after);
    }
    EXPECT_TRUE(startedOver);
    EXPECT_EQ(most, StationBadgeImageCache::kMaxImages + 1);
}

TEST(StationBadgePainter, RepaintsOnANewListCameraRatioOrLook) {
    const auto badges = std::make_shared<const QList<StationBadge>>(
        QList<StationBadge>{{{35, 139}, &jma_palette::kJmaTones[3], StationBadgeShape::circle}});
    const MapCamera camera({35, 139}, 8, QSizeF(400, 300));
    const StationBadgeLook look = StationLayers::badgeLook(1);
    const StationBadgePainter shown(badges, look, camera);
    EXPECT_FALSE(StationBadgePainter(badges, look, camera).shouldRepaint(shown));
    // The list is compared by address: a copy with equal content still asks for a repaint. A
    // caller that wants to avoid one has to pass on the same shared list, while an equal look and
    // camera are enough.
    const auto sameContent = std::make_shared<const QList<StationBadge>>(*badges);
    EXPECT_TRUE(StationBadgePainter(sameContent, look, camera).shouldRepaint(shown));
    EXPECT_TRUE(StationBadgePainter(badges, look, camera.withCenterZoom({35, 139.01}, 8))
                    .shouldRepaint(shown));
    EXPECT_TRUE(
        StationBadgePainter(badges, look, camera.withSize(camera.size(), 2)).shouldRepaint(shown));
    StationBadgeLook scaled = look;
    scaled.textScale = 1.2;
    EXPECT_TRUE(StationBadgePainter(badges, scaled, camera).shouldRepaint(shown));
    StationBadgeLook rtl = look;
    rtl.direction = Qt::RightToLeft;
    EXPECT_TRUE(StationBadgePainter(badges, rtl, camera).shouldRepaint(shown));
}

TEST(StationBadgeSprites, ResampleOncePerLookScaleAndRatio) {
    const JmaColorTone& tone = jma_palette::kJmaTones[3];
    const StationBadge badge{{35, 139}, &tone, StationBadgeShape::circle};
    const StationBadgeLook look = StationLayers::badgeLook(1);
    StationBadgeSprites sprites;
    // use sets the look, scale and ratio for the spriteFor calls after it, so it has to come
    // first. The edge is the side of the raster with both margins, scaled and in device pixels.
    sprites.use(look, 0.8, 2);
    const QImage first = sprites.spriteFor(badge).image;
    EXPECT_EQ(sprites.spriteFor(badge).edge,
              std::lround((tone.badgeSize + 2 * StationBadgeImageCache::kMarginPx) * 0.8 * 2));
    // The painters of a pan ask again at the same scale: the same raster.
    sprites.use(look, 0.8, 2);
    EXPECT_EQ(sprites.spriteFor(badge).image.cacheKey(), first.cacheKey());

    StationBadgeLook scaled = look;
    scaled.textScale = 1.2;
    struct Change {
        const char* what;
        StationBadgeLook look;
        double scale;
        double ratio;
    };
    qint64 previous = first.cacheKey();
    // Each entry differs from the one before it in a single value, first the scale, then the
    // ratio, then the look, so a sprite key that ignored one of them would fail under that name.
    for (const Change& change : {Change{"scale", look, 0.9, 2}, Change{"ratio", look, 0.9, 1},
                                 Change{"look", scaled, 0.9, 1}}) {
        SCOPED_TRACE(change.what);
        sprites.use(change.look, change.scale, change.ratio);
        const qint64 made = sprites.spriteFor(badge).image.cacheKey();
        EXPECT_NE(made, previous);
        previous = made;
    }
}

// A moving zoom keeps the rasters it has while the scale stays within half a
// step of theirs and then resamples at the nearest step; the exact scale
// comes back with the first frame of the settled zoom.
TEST(StationBadgeSprites, AMovingZoomResamplesOnceAStepAndTheSettledOneExactly) {
    const JmaColorTone& tone = jma_palette::kJmaTones[3];
    const StationBadge badge{{35, 139}, &tone, StationBadgeShape::circle};
    const StationBadgeLook look = StationLayers::badgeLook(1);
    const double side = tone.badgeSize + 2 * StationBadgeImageCache::kMarginPx;
    constexpr double kStep = StationBadgeSprites::kZoomingScaleStep;
    StationBadgeSprites sprites;
    sprites.use(look, 0.8, 2);
    qint64 previous = sprites.spriteFor(badge).image.cacheKey();
    struct Frame {
        double scale;
        bool zooming;
        bool resampled;
        double drawnScale;
    };
    // In steps: 0.4 of a step above 0.8 is near enough to keep the raster made for 0.8. At 0.6 of
    // a step it is remade at the nearest whole step, 26. From there 26.4 and 25.6 are both within
    // half a step and reuse it, while 25.4 is 0.6 away and goes to 25. The last frame has the same
    // scale but is settled, so it is remade at exactly 25.4.
    for (const Frame& frame : {
             Frame{0.8 + 0.4 * kStep, true, false, 0.8},
             Frame{0.8 + 0.6 * kStep, true, true, 26 * kStep},
             Frame{26.4 * kStep, true, false, 26 * kStep},
             Frame{25.6 * kStep, true, false, 26 * kStep},
             Frame{25.4 * kStep, true, true, 25 * kStep},
             Frame{25.4 * kStep, false, true, 25.4 * kStep},
         }) {
        SCOPED_TRACE(::testing::Message() << frame.scale << (frame.zooming ? " zooming" : ""));
        if (frame.zooming) {
            sprites.useWhileZooming(look, frame.scale, 2);
        } else {
            sprites.use(look, frame.scale, 2);
        }
        const StationBadgeSprites::Sprite& sprite = sprites.spriteFor(badge);
        EXPECT_EQ(sprite.image.cacheKey() != previous, frame.resampled);
        EXPECT_EQ(sprite.edge, std::lround(side * frame.drawnScale * 2));
        previous = sprite.image.cacheKey();
    }
}

// The sprite keeps only what the shadow reaches: a badge gives the pixels of
// its whole resampled raster, for each shape, at both ratios.
TEST(StationBadgeSprites, CutToTheirShadowGiveThePixelsOfTheWholeRaster) {
    const JmaColorTone& tone = jma_palette::kJmaTones[6];
    const MapCamera camera({35, 139}, 7.3, QSizeF(120, 90));
    const double scale = MapStyle::stationScaleForZoom(camera.zoom());
    for (const StationBadgeShape shape : {StationBadgeShape::circle, StationBadgeShape::square}) {
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message() << int(shape) << " at ratio " << ratio);
            // Placing the badge through unproject at (60.3, 44.8) leaves its corner between device
            // pixels, so the rounding to whole pixels is tested as well.
            const StationBadge badge{camera.unproject(camera.pixelOrigin() + QPointF(60.3, 44.8)),
                                     &tone, shape};
            StationBadgeSprites sprites;
            sprites.use(StationLayers::badgeLook(1), scale, ratio);
            const StationBadgeSprites::Sprite& sprite = sprites.spriteFor(badge);
            // The edge stays the side of the uncut raster while the image is smaller. The expected
            // position below is worked out from the edge.
            EXPECT_LT(sprite.image.width(), sprite.edge);
            EXPECT_LT(sprite.image.height(), sprite.edge);

            QImage painted(QSize(120, 90) * ratio, QImage::Format_ARGB32_Premultiplied);
            painted.setDevicePixelRatio(ratio);
            painted.fill(QColor(30, 60, 90));
            QImage expected = painted;
            {
                QPainter painter(&painted);
                StationBadgePainter(std::make_shared<const QList<StationBadge>>(QList{badge}),
                                    StationLayers::badgeLook(1), camera)
                    .paint(painter, camera);
            }
            // The painter got the look for ratio 1 and a camera made without a ratio, yet has to
            // draw at the ratio of the image it paints on. The whole raster to compare with is
            // therefore made at that ratio and resampled to the full edge.
            StationBadgeLook rasterLook = StationLayers::badgeLook(ratio);
            const QImage whole = StationBadgeImageCache::imageFor(rasterLook, shape, tone)
                                     .scaled(sprite.edge, sprite.edge, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
            {
                QPainter painter(&expected);
                // This undoes the image's ratio, so that one painter unit is one device pixel. The
                // corner is computed and rounded in those pixels, and the raster's own ratio is
                // set to 1 so that drawImage does not shrink it.
                painter.scale(1.0 / ratio, 1.0 / ratio);
                const QPointF corner = camera.latLngToScreen(badge.position) * ratio -
                                       QPointF(sprite.edge / 2.0, sprite.edge / 2.0);
                QImage raster = whole;
                raster.setDevicePixelRatio(1.0);
                painter.drawImage(QPoint(static_cast<int>(std::lround(corner.x())),
                                         static_cast<int>(std::lround(corner.y()))),
                                  raster);
            }
            EXPECT_EQ(painted, expected);
        }
    }
}

TEST(StationBadgePainter, DrawsEachBadgeCentredOnItsStationScaledWithTheZoom) {
    const JmaColorTone& tone = jma_palette::kJmaTones[9];
    const MapCamera camera({35, 139}, 11, QSizeF(400, 300));
    const auto badges = std::make_shared<const QList<StationBadge>>(
        QList<StationBadge>{{{35, 139}, &tone, StationBadgeShape::circle}});
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        StationBadgePainter(badges, StationLayers::badgeLook(1), camera).paint(painter, camera);
    }
    // At zoom 11 the plate is 1.35 times its size: its fill reaches past the unscaled rim.
    const double half = tone.badgeSize / 2 * 1.35;
    EXPECT_EQ(image.pixelColor(200, static_cast<int>(150 - half + 6)).rgb(), tone.fill.rgb());
    // The margin around the plate scales with it and ends 8 * 1.35 = 10.8 px out, so at 12 px the
    // background is untouched.
    EXPECT_EQ(image.pixelColor(static_cast<int>(200 - half - 12), 150).rgb(),
              QColor(Qt::black).rgb());
}

// The station layers draw no dot under a badge: its plate must cover the dot
// at every tone, zoom, ratio and place between device pixels, settled and zooming.
TEST(StationBadgePainter, APlateHidesItsStationsDotWholly) {
    const QSizeF view(80, 60);
    for (const JmaColorTone& tone : jma_palette::kJmaTones) {
        for (const double zoom : {3.0, 7.3, 11.0}) {
            for (const double ratio : {1.0, 2.0}) {
                for (const bool zooming : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << tone.label.toString().toStdString() << " zoom " << zoom
                                 << " ratio " << ratio << zooming);
                    const MapCamera camera({35, 139}, zoom, view, ratio);
                    const LatLng at =
                        camera.unproject(camera.pixelOrigin() + QPointF(40.37, 29.81));
                    const auto badges = std::make_shared<const QList<StationBadge>>(
                        QList<StationBadge>{{at, &tone, StationBadgeShape::circle}});
                    const StationBadgePainter badge(badges, StationLayers::badgeLook(ratio),
                                                    camera);
                    // The radius formula of the station dots with the tone's own rank: at zoom 11,
                    // rank 9 gives 4.26 * 1.35 = 5.75 px.
                    const double radius =
                        (tone.rank * 0.14 + 3.0) * MapStyle::stationScaleForZoom(zoom);
                    const CircleLayer dot({{at, radius, QColor(255, 0, 255, 242)}});
                    const auto draw = [&](bool withDot) {
                        QImage image((view * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(ratio);
                        image.fill(QColor(30, 60, 90));
                        QPainter painter(&image);
                        if (withDot) {
                            zooming ? dot.paintWhileZooming(painter, camera)
                                    : dot.paint(painter, camera);
                        }
                        zooming ? badge.paintWhileZooming(painter, camera)
                                : badge.paint(painter, camera);
                        return image;
                    };
                    // The images must be equal to the last pixel. The dot is magenta on a dark
                    // blue ground, so even a faint edge of it showing past the plate would count
                    // as a difference.
                    EXPECT_EQ(draw(true), draw(false));
                }
            }
        }
    }
}

// Reads what StationLayers publishes into the scene's Stations slot. dots and badges search the
// slot by type and return null when it has no such layer. Their pointers do not own the layer and
// are good only while some list still holds it.
class StationLayersTest : public testing::LiveLayersFixture {
protected:
    void setStations(const QList<Station>& stations) {
        scope.read(earthquakeProvider).setStations(stations);
    }
    const MapLayerList& layers() { return scene.layers(MapSlot::Stations); }
    const CircleLayer* dots() {
        for (const auto& layer : layers()) {
            if (auto* circles = dynamic_cast<const CircleLayer*>(layer.get())) {
                return circles;
            }
        }
        return nullptr;
    }
    const StationBadgeLayer* badges() {
        for (const auto& layer : layers()) {
            if (auto* made = dynamic_cast<const StationBadgeLayer*>(layer.get())) {
                return made;
            }
        }
        return nullptr;
    }
};

TEST_F(StationLayersTest, DotsCarryTheirStationAndFollowTheSettingsAndWarnings) {
    StationLayers view(context());
    EXPECT_TRUE(layers().isEmpty());
    controller.move({38, 142}, 8);
    const Station strong = reading("STRONG", 38.0, 142.0, 4.6);
    // One station for each rule: FAR is strong but out of view, NONE has no reading, QUIET is too
    // weak for a badge yet gets a dot, BELOW is under -3 and gets neither, and STRONG gets a
    // badge. Hence the single badge counted below.
    setStations({reading("FAR", 10, 100, 5.0), reading("NONE", 38.1, 142.1, {}),
                 reading("QUIET", 38.0, 142.2, -2.5), reading("BELOW", 38.2, 142.0, -3.5), strong});
    ASSERT_NE(dots(), nullptr);
    const QPointF at = controller.camera().latLngToScreen({38.0, 142.0});
    // A hit returns the whole station. STRONG answers through the dots layer although its badge
    // lies over that place, so the layer has to keep it for hit tests.
    const QList<QVariant> hits = dots()->hitTest(controller.camera(), at);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].value<Station>(), strong);
    ASSERT_NE(badges(), nullptr);
    EXPECT_EQ(badges()->painter().badges().size(), 1);
    // A dot in the reading's colour at 0.95 over the black background; none below -3.
    const QImage image = render();
    const QColor expected = *MapStyle::stationDotColor(-2.5);
    const QColor drawn = pixelAt(image, controller.camera().latLngToScreen({38.0, 142.2}));
    EXPECT_NEAR(drawn.red(), expected.red() * 0.95, 2);
    EXPECT_NEAR(drawn.blue(), expected.blue() * 0.95, 2);
    EXPECT_EQ(pixelAt(image, controller.camera().latLngToScreen({38.2, 142.0})).rgb(),
              QColor(Qt::black).rgb());

    // A warning hides the dots but keeps the badges; its cancellation brings them back.
    changeSettings([](Settings& s) { s.hideStationOnEew = true; });
    EXPECT_NE(dots(), nullptr);
    setActive({warning("A", 38, 142, 10, 6, testing::kInstantMs - 5000)});
    EXPECT_EQ(dots(), nullptr);
    EXPECT_NE(badges(), nullptr);
    // The cancelled event is still in the active list, so the dots come back because of its flag
    // and not because the list is empty.
    EarthquakeEvent cancelled = warning("A", 38, 142, 10, 6, testing::kInstantMs - 5000, 2);
    cancelled.cancelled = true;
    setActive({cancelled});
    EXPECT_NE(dots(), nullptr);

    changeSettings([](Settings& s) { s.showStationLayer = false; });
    EXPECT_TRUE(layers().isEmpty());
    changeSettings([](Settings& s) { s.showStationLayer = true; });
    EXPECT_FALSE(layers().isEmpty());
    // Nothing in view: nothing drawn.
    controller.move({0, 0}, 8);
    EXPECT_TRUE(layers().isEmpty());
}

TEST_F(StationLayersTest, AViewAcrossTheAntimeridianDrawsStationsOnBothSides) {
    StationLayers view(context());
    controller.move({35, 180}, 7);
    setStations({reading("W", 35, 178, 2.0), reading("E", 35, -178, 2.0)});
    ASSERT_NE(badges(), nullptr);
    EXPECT_EQ(badges()->painter().badges().size(), 2);
    const QImage image = render();
    const JmaColorTone& tone = jma_palette::jmaToneForValue(2.0);
    const MapCamera& camera = controller.camera();
    // At zoom 7 the factor is 0.925. The east station is looked up at longitude 182, its place
    // when counted on from the camera's 180. The probes lie 4 px inside the plate's top edge,
    // above the label.
    const double half = tone.badgeSize / 2 * MapStyle::stationScaleForZoom(7);
    for (const QPointF at : {camera.latLngToScreen({35, 178}), camera.latLngToScreen({35, 182})}) {
        SCOPED_TRACE(at.x());
        EXPECT_EQ(pixelAt(image, at - QPointF(0, half - 4)).rgb(), tone.fill.rgb());
    }
}

// Badges are drawn under each frame's camera and dots are sized by the zoom:
// a pan keeps both layers, a zoom over the same stations only the badges.
TEST_F(StationLayersTest, AMoveThatKeepsTheVisibleStationsKeepsTheirLayers) {
    StationLayers view(context());
    controller.move({38, 142}, 8);
    setStations({reading("A", 38.0, 142.0, 1.0), reading("B", 38.1, 142.1, 2.0)});
    const MapLayerList first = layers();  // held, so that no new layer takes an old address
    ASSERT_NE(dots(), nullptr);
    ASSERT_NE(badges(), nullptr);
    const CircleLayer* dotsBefore = dots();
    const StationBadgeLayer* badgesBefore = badges();
    controller.move({38.01, 142.01}, 8);
    EXPECT_EQ(dots(), dotsBefore);
    EXPECT_EQ(badges(), badgesBefore);
    controller.move({38.01, 142.01}, 8.5);
    EXPECT_NE(dots(), dotsBefore);
    EXPECT_EQ(badges(), badgesBefore);
    // The kept badges draw as new ones made under the zoomed camera.
    const auto drawnBadges = [&] {
        QImage image(controller.camera().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        badges()->paint(painter, controller.camera());
        return image;
    };
    const QImage kept = drawnBadges();
    // 1.1 is still class 1 and 2.1 still class 2, so these readings make a new layer with the same
    // badges in the same places. A difference between the pictures would mean that the kept layer
    // still draws by the older camera.
    setStations({reading("A", 38.0, 142.0, 1.1), reading("B", 38.1, 142.1, 2.1)});
    ASSERT_NE(badges(), badgesBefore);
    EXPECT_EQ(drawnBadges(), kept);
    // Stations that left the view and came back get new badges.
    const MapLayerList shown = layers();
    controller.move({0, 0}, 8.5);
    controller.move({38.01, 142.01}, 8.5);
    EXPECT_NE(badges(), nullptr);
    EXPECT_NE(badges(), shown.back().get());
}

// Stations that only leave the view, or change while out of it, are drawn
// nowhere the view shows: the layers stay, so the map's picture of them does,
// and still draw what layers made afresh draw. At zoom 8 the view spans
// 136.7 to 147.3 degrees east, stations half a degree past it counting as in view.
TEST_F(StationLayersTest, ChangesOnlyOutOfViewKeepTheLayers) {
    // Centred at 142, the view with its half degree reaches from about 136.2 to 147.8: W at 137.5
    // is in and F at 151 is out. Centred at 143.5 it reaches from about 137.7 to 149.3, so W
    // leaves and F stays out.
    const Station west = reading("W", 38.0, 137.5, 2.0);
    const Station middle = reading("M", 38.0, 142.0, 1.0);
    const Station far = reading("F", 38.0, 151.0, 3.0);
    // One badge more than are drawn: the first in view has none while the
    // last, at the east edge, is in view.
    QList<Station> crowded{reading("FIRST", 38.0, 141.0, 2.0)};
    for (int i = 0; i < station_layers::kMaxBadges - 1; ++i) {
        crowded.append(reading(QStringLiteral("S%1").arg(i), 37.0 + i % 20 * 0.1, 141.5, 2.0));
    }
    crowded.append(reading("LAST", 38.0, 146.9, 2.0));
    const struct {
        const char* name;
        std::function<void()> change;
        bool kept;
        QList<Station> stations{};  // none: the west, middle and far ones
    } cases[] = {
        {"the west station out of view",
         [&] {
             controller.move({38, 143.5}, 8);
         },
         true},
        {"and back into view",
         [&] {
             controller.move({38, 143.5}, 8);
             controller.move({38, 142}, 8);
         },
         true},
        {"a new reading out of view",
         [&] {
             setStations({west, middle, reading("F", 38.0, 151.0, 4.0)});
         },
         true},
        {"a reading of a station gone out of view",
         [&] {
             controller.move({38, 143.5}, 8);
             setStations({reading("W", 38.0, 137.5, 5.0), middle, far});
         },
         true},
        {"a new reading in view",
         [&] {
             setStations({west, reading("M", 38.0, 142.0, 1.5), far});
         },
         false},
        {"a station into view",
         [&] {
             // Centred at 146, the limit in the east moves to about 151.8 and takes in F at 151,
             // which the present layers do not draw.
             controller.move({38, 146}, 8);
         },
         false},
        {"a station leaving gives its badge to one in view",
         [&] {
             // Centred at 140.5, the limit in the east is about 146.3 and LAST at 146.9 drops out.
             // That frees one of the 800 badges for FIRST, which had none, so here a station that
             // merely leaves does change the picture and the layers have to be made anew.
             controller.move({38, 140.5}, 8);
         },
         false, crowded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.move({38, 142}, 8);
        setStations(c.stations.isEmpty() ? QList<Station>{west, middle, far} : c.stations);
        // Held by pointer so that it can be destroyed before the fresh one is made, as both
        // publish into the same slot. The copied list keeps the old layers alive, so comparing
        // their addresses cannot mistake a new layer for an old one.
        auto view = std::make_unique<StationLayers>(context());
        const MapLayerList before = layers();
        ASSERT_EQ(before.size(), 2);
        c.change();
        EXPECT_EQ(layers() == before, c.kept);
        const QImage shown = render();
        view.reset();
        StationLayers fresh(context());
        EXPECT_EQ(testing::differingPixels(shown, render()), 0);
    }
}

// A tone that first comes into view while the map moves finds its raster
// made: the view has every tone made on the layer worker, in its screen's look.
TEST_F(StationLayersTest, EveryBadgeToneIsRasterisedAheadOffTheFrame) {
    constexpr double kRatio = 1.75;  // no other test rasterises at it
    controller.setViewSize(QSizeF(1920, 1080), kRatio);
    StationLayers view(context());
    controller.move({38, 142}, 8);
    // One station of class 1 needs a single tone, so the other tones can be held only if they were
    // made ahead. The cache is shared between tests, and rasters left in it at this ratio would
    // make the check pass for nothing.
    setStations({reading("A", 38.0, 142.0, 1.0)});
    const StationBadgeLook look = StationLayers::badgeLook(kRatio);
    const auto heldTones = [&] {
        return std::ranges::count_if(jma_palette::kJmaTones, [&](const JmaColorTone& tone) {
            return StationBadgeImageCache::holds(look, StationBadgeShape::circle, tone);
        });
    };
    // The rasters are made on a worker, so the count is asked for repeatedly until it matches the
    // size of the tone table.
    EXPECT_TRUE(testing::eventuallyEquals(heldTones, std::ssize(jma_palette::kJmaTones)));
}

TEST_F(StationLayersTest, TheMapWidgetDescribesTheBadgesToAssistiveTechnology) {
    StationLayers view(context());
    controller.move({38, 142}, 8);
    // 1.0 and 0.9 both fall in class 1 and are counted together although another badge stands
    // between them in the list; 5.0 is the first value of 5強.
    setStations({reading("A", 38.0, 142.0, 1.0), reading("B", 38.1, 142.1, 5.0),
                 reading("C", 38.2, 142.2, 0.9)});
    MapWidget map(scene, controller, clock);
    map.resize(400, 300);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&map);
    ASSERT_NE(accessible, nullptr);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i) {
        names.append(accessible->child(i)->text(QAccessible::Name));
    }
    EXPECT_TRUE(names.contains(QStringLiteral("地图震度图标：震度1 2 个、震度5強 1 个")))
        << names.join('\n').toStdString();
}

}  // namespace
}  // namespace varnek::station_layers_test
