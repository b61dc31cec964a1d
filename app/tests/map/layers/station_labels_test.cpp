/*
 * Checks the labels drawn beside stations on the map: how readings become text, where a label's
 * box may go, which stations get one under a given camera, and what the painter and the live layer
 * make of the result. Texts are measured through a layout cache that static calls share, the
 * measured sizes feed the box placement, and buildLabels turns a camera and a station list into
 * the labels that the painter draws. The pure steps are checked against numbers worked out by
 * hand; the last test drives the live layer through settings, station data and camera moves and
 * reads the scene's slot.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

#include "live_layers_fixture.h"
#include "map/layers/stations/station_label_layers.h"
#include "map/layers/stations/station_label_painter.h"
#include "map/layers/stations/station_text_layout.h"
#include "map/map_style.h"

namespace varnek::station_labels_test {
namespace {

// The prefix makes the id differ from the name, so a test can tell which of the two a label shows.
// The default acceleration is the "12.3 gal" of later expectations.
Station named(const QString& name, LatLng at, std::optional<double> shindo,
              std::optional<double> pga = 12.3) {
    return Station{.id = QStringLiteral("ID-") + name,
                   .name = name,
                   .lat = at.latitude,
                   .lon = at.longitude,
                   .pga = pga,
                   .shindo = shindo};
}

QStringList titlesOf(const QList<StationLabel>& labels) {
    QStringList titles;
    for (const StationLabel& label : labels) {
        titles.append(label.title);
    }
    return titles;
}

// The decimals are chosen from the raw value, before rounding: 99.96 is under 100, keeps its
// decimal and reads "100.0 gal", while 100.4 drops it. A negative acceleration reads as zero, but
// a negative intensity is a real value and stays. Missing, NaN and infinite readings give no text.
TEST(StationLabelTexts, AccelerationAndIntensityFormats) {
    const struct {
        std::optional<double> value;
        std::optional<QString> accel;
        std::optional<QString> shindo;
    } cases[] = {
        {12.3, "12.3 gal", "12.3"},
        {99.94, "99.9 gal", "99.9"},
        {99.96, "100.0 gal", "100.0"},
        {100.4, "100 gal", "100.4"},
        {245.4, "245 gal", "245.4"},
        {-3.0, "0.0 gal", "-3.0"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or(-999));
        EXPECT_EQ(StationLabelLayers::formatAccel(c.value), c.accel);
        EXPECT_EQ(StationLabelLayers::formatShindo(c.value), c.shindo);
    }
}

TEST(StationLabelTexts, LayoutsAreCachedByKindAndTextUpTo513) {
    const auto first =
        StationLabelLayers::measure(QStringLiteral("東京"), StationLabelLayers::titleStyle(), u't');
    EXPECT_EQ(
        StationLabelLayers::measure(QStringLiteral("東京"), StationLabelLayers::titleStyle(), u't'),
        first);
    // The same text under another kind must not hit the first entry: that layout has another font
    // size, and its width would give the block a wrong box.
    const auto compact = StationLabelLayers::measure(QStringLiteral("東京"),
                                                     StationLabelLayers::compactNameStyle(), u'c');
    EXPECT_NE(compact, first);
    EXPECT_LT(compact->width(), first->width());  // 11 px against 12 px
    qsizetype most = 0;
    // The texts 0 to 599 are distinct and more than the cache may hold, so it has to cross its
    // limit whatever it held before. The peak is one above the limit: the entry that crosses it is
    // kept until a later call empties the cache.
    for (int i = 0; i < 600; ++i) {
        StationLabelLayers::measure(QString::number(i), StationLabelLayers::valueStyle(), u'v');
        most = std::max(most, StationLabelLayers::cachedLayoutCount());
    }
    EXPECT_EQ(most, StationLabelLayers::kMaxCachedLayouts + 1);
    EXPECT_LT(StationLabelLayers::cachedLayoutCount(), most);  // emptied on the way
}

TEST(StationLabelPlacement, BoxesAroundTheAnchorStayInsideTheView) {
    // The view is passed height first. With a gap of 14 px the right-hand box starts at 500 + 14
    // and is centred vertically at 300 - 46 / 2 = 277; the left one starts at 500 - 14 - 100 =
    // 386, the upper one at 300 - 14 - 46 = 240 and the lower one at 314.
    const auto boxes = StationLabelLayers::placements({100, 46}, {500, 300}, 600, 800);
    EXPECT_EQ(boxes[0], QRectF(514, 277, 100, 46));
    EXPECT_EQ(boxes[1], QRectF(386, 277, 100, 46));
    EXPECT_EQ(boxes[2], QRectF(450, 240, 100, 46));
    EXPECT_EQ(boxes[3], QRectF(450, 314, 100, 46));
    // At the bottom-right corner every box is pushed back 4 px inside.
    const auto corner = StationLabelLayers::placements({100, 46}, {798, 598}, 600, 800);
    // 800 - 100 - 4 = 696 and 600 - 46 - 4 = 550, so the right-hand and the lower box end in one
    // place, and the 14 px gap to the station no longer holds.
    EXPECT_EQ(corner[0], QRectF(696, 550, 100, 46));
    EXPECT_EQ(corner[3], QRectF(696, 550, 100, 46));
    // A block wider than the view starts 4 px from the left.
    EXPECT_EQ(StationLabelLayers::placements({900, 15}, {10, 10}, 600, 800)[0].left(), 4);
}

TEST(StationLabelPlacement, BlocksMeasureTheirTextsInTheirMode) {
    const QSizeF compact = StationLabelLayers::measureBlock(QStringLiteral("12.3 gal"), true,
                                                            QStringLiteral("仙台"), "5.1");
    const double name = StationLabelLayers::measure(QStringLiteral("仙台"),
                                                    StationLabelLayers::compactNameStyle(), u'c')
                            ->width();
    const double value =
        StationLabelLayers::measure("5.1", StationLabelLayers::valueStyle(), u'v')->width();
    EXPECT_EQ(compact, QSizeF(std::ceil(name + 6 + value), 15));
    const double accel = StationLabelLayers::measure(QStringLiteral("12.3 gal"),
                                                     StationLabelLayers::valueStyle(), u'v')
                             ->width();
    // A card is a title of 16 px and two rows of 15 px, hence 46. Its width comes from the
    // acceleration row: the caption column, 9 px and the value. The short title is narrower and
    // has no effect.
    const QSizeF card = StationLabelLayers::measureBlock(QStringLiteral("12.3 gal"), false,
                                                         QStringLiteral("仙台"), "5.1");
    EXPECT_EQ(card, QSizeF(std::ceil(StationLabelLayers::captionColumn() + 9 + accel), 46));
    EXPECT_GT(StationLabelLayers::captionColumn(), 5);
}

class StationLabelsTest : public ::testing::Test {
protected:
    // A wide view at 35N 139E; points are given as screen offsets from its centre.
    MapCamera cameraAt(double zoom, QSizeF size = QSizeF(1600, 1000)) {
        return MapCamera({35, 139}, zoom, size);
    }
    static LatLng at(const MapCamera& camera, QPointF screen) {
        return camera.screenToLatLng(screen);
    }
};

// Each limit belongs to the upper mode: 8.5 already gives a compact line and 9.5 a card. The
// height tells the mode, 15 or 46, and the flag must agree with it.
TEST_F(StationLabelsTest, ZoomDecidesBetweenNothingCompactLinesAndCards) {
    const struct {
        double zoom;
        int labels;
        double height;
    } cases[] = {{8.49, 0, 0}, {8.5, 1, 15}, {9.49, 1, 15}, {9.5, 1, 46}, {11, 1, 46}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const MapCamera camera = cameraAt(c.zoom);
        const QList<StationLabel> labels =
            StationLabelLayers::buildLabels(camera, {named("A", {35, 139}, 3.2)});
        ASSERT_EQ(labels.size(), c.labels);
        if (c.labels > 0) {
            EXPECT_EQ(labels[0].box.height(), c.height);
            EXPECT_EQ(labels[0].compact, c.height == 15);
            EXPECT_EQ(labels[0].intensityText, "3.2");
            EXPECT_EQ(labels[0].accelText, "12.3 gal");
            EXPECT_EQ(labels[0].color, *MapStyle::stationDotColor(3.2));
        }
    }
    EXPECT_TRUE(
        StationLabelLayers::buildLabels(cameraAt(10, QSizeF(0, 500)), {named("A", {35, 139}, 3.2)})
            .isEmpty());
}

TEST_F(StationLabelsTest, AtMost32StrongestFirstThenUnmeasuredNearestTheCentre) {
    const MapCamera camera = cameraAt(8.5, QSizeF(3000, 2000));
    QList<Station> stations;
    // 8 x 5 stations 300 px apart, intensities rising along the list; the
    // last ten have none, listed from the outside in.
    for (int i = 0; i < 40; ++i) {
        const QPointF screen(150 + 300 * (i % 8) + 100, 200 + 350 * (i / 8));
        // Station 0 reads 0.0, which is a measured value: it ranks last of the thirty but ahead of
        // the stations without a reading.
        std::optional<double> shindo = i < 30 ? std::optional(i * 0.1) : std::nullopt;
        stations.append(named(QStringLiteral("S%1").arg(i), at(camera, screen), shindo));
    }
    const QList<StationLabel> labels = StationLabelLayers::buildLabels(camera, stations);
    ASSERT_EQ(labels.size(), 32);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(labels[i].title, QStringLiteral("S%1").arg(29 - i));
    }
    // Of the stations without intensity, the two nearest the centre (1500, 1000).
    QList<std::pair<double, QString>> unmeasured;
    for (int i = 30; i < 40; ++i) {
        const QPointF screen(150 + 300 * (i % 8) + 100, 200 + 350 * (i / 8));
        // S36 is hypot(50, 600) = 602 px from the centre and S30 is hypot(550, 250) = 604 px, so
        // they take the last two places in that order. Their order in the list is the reverse, so
        // distance must decide.
        unmeasured.append(
            {std::hypot(screen.x() - 1500, screen.y() - 1000), QStringLiteral("S%1").arg(i)});
    }
    std::sort(unmeasured.begin(), unmeasured.end());
    EXPECT_EQ(labels[30].title, unmeasured[0].second);
    EXPECT_EQ(labels[31].title, unmeasured[1].second);
    EXPECT_EQ(labels[31].intensityText, QStringLiteral("—"));
    EXPECT_EQ(labels[31].color, StationLabelLayers::kNeutralColor);
}

// The weak station is listed first in the first case, so the order of the list cannot be what
// keeps the strong one.
TEST_F(StationLabelsTest, CrowdedStationsAndCoveredBoxesGiveWay) {
    const MapCamera camera = cameraAt(10);
    const QPointF centre(800, 500);
    // 10 px apart: only the stronger is labelled.
    EXPECT_EQ(titlesOf(StationLabelLayers::buildLabels(
                  camera, {named("Weak", at(camera, centre + QPointF(10, 0)), 1.0),
                           named("Strong", at(camera, centre), 4.0)})),
              QStringList{"Strong"});

    // A station just right of another takes the box to its left instead of covering it.
    const QList<StationLabel> beside = StationLabelLayers::buildLabels(
        camera, {named("Main", at(camera, centre), 4.0),
                 named("Neighbour", at(camera, centre + QPointF(40, 0)), 1.0)});
    ASSERT_FALSE(beside.isEmpty());
    EXPECT_EQ(beside[0].title, "Main");
    // The right-hand box would start 14 px from the main station and cover the neighbour at 40 px,
    // so the box on the left is used, which ends 14 px before the anchor.
    EXPECT_NEAR(beside[0].box.right(), centre.x() - 14, 1e-6);

    // At the right edge the right-hand box is pushed back over the station: the left one is taken.
    const QPointF edge(1597, 500);
    const QList<StationLabel> atEdge =
        StationLabelLayers::buildLabels(camera, {named("  Edge  ", at(camera, edge), 2.0)});
    ASSERT_EQ(atEdge.size(), 1);
    EXPECT_EQ(atEdge[0].title, "Edge");
    EXPECT_NEAR(atEdge[0].box.right(), edge.x() - 14, 1e-6);

    // A name of spaces shows the id.
    EXPECT_EQ(
        titlesOf(StationLabelLayers::buildLabels(camera, {named("   ", at(camera, centre), 2.0)})),
        QStringList{"ID-   "});
}

TEST_F(StationLabelsTest, StationsPastTheAntimeridianAreLabelledToo) {
    // At zoom 9.5 a degree is about 515 px wide. Longitude -179.8 is 180.2 when counted on from
    // the camera, 0.3 degrees or some 154 px right of the centre; an anchor taken from the raw
    // value would lie almost a world away.
    const MapCamera camera({35, 179.9}, 9.5, QSizeF(1600, 1000));
    const QList<StationLabel> labels = StationLabelLayers::buildLabels(
        camera, {named("East", {35, -179.8}, 2.0), named("West", {35, 179.7}, 1.0)});
    EXPECT_EQ(titlesOf(labels), (QStringList{"East", "West"}));
    EXPECT_NEAR(labels[0].anchor.x(), camera.latLngToScreen({35, 180.2}).x(), 1e-6);
}

TEST(StationLabelPainter, CardsDrawTheLeaderTextAndBulletsInTheLabelColour) {
    const QColor colour(0xFF, 0x90, 0x00);
    const StationLabel card{
        {100, 100}, QRectF(200, 150, 120, 46), "仙台", "12.3 gal", "4.1", colour, false};
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        StationLabelPainter({card}).paint(painter);
    }
    // Bullets of the two rows at (L + 3, T + 16 + 7.5) and (L + 3, T + 31 + 7.5).
    for (const double rowTop : {166.0, 181.0}) {
        // The colour is drawn at 0.9 over black: 255 * 0.9 = 229.5 for red and 144 * 0.9 = 129.6
        // for green, give or take 3 for blending.
        const QColor bullet = image.pixelColor(203, static_cast<int>(rowTop + 7.5));
        EXPECT_NEAR(bullet.red(), 0xFF * 0.9, 3);
        EXPECT_NEAR(bullet.green(), 0x90 * 0.9, 3);
    }
    // The leader starts 4 px out of the station and ends on the box's corner.
    EXPECT_EQ(image.pixelColor(100, 100).rgb(), QColor(Qt::black).rgb());
    const QPointF along = QPointF(100, 100) + (QPointF(200, 150) - QPointF(100, 100)) * 0.5;
    EXPECT_GT(image.pixelColor(along.toPoint()).red(), 40);
    // Light text in the title's band.
    int light = 0;
    for (int x = 200; x < 320; ++x) {
        for (int y = 150; y < 166; ++y) {
            // The label's orange has a lightness of about 127, so the leader and the bullets stay
            // under the mark of 200 and are not counted as text.
            light += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 10);

    StationLabel moved = card;
    moved.box.translate(1, 0);
    EXPECT_FALSE(StationLabelPainter({card}).shouldRepaint(StationLabelPainter({card})));
    EXPECT_TRUE(StationLabelPainter({moved}).shouldRepaint(StationLabelPainter({card})));
    EXPECT_TRUE(StationLabelPainter({card, card}).shouldRepaint(StationLabelPainter({card})));
}

class StationLabelLayersTest : public testing::LiveLayersFixture {};

// The view publishes into the scene's StationLabels slot, and the reference shows what the slot
// holds after each step. The sizes count layers, not labels, and the slot is empty when there is
// no label to draw.
TEST_F(StationLabelLayersTest, FollowsBothStationSettingsAndTheZoom) {
    StationLabelLayers view(context());
    const MapLayerList& labels = scene.layers(MapSlot::StationLabels);
    controller.move({38, 142}, 10);
    EXPECT_TRUE(labels.isEmpty());
    scope.read(earthquakeProvider).setStations({named("A", {38, 142}, 3.0)});
    EXPECT_EQ(labels.size(), 1);
    changeSettings([](Settings& s) { s.showStationLayer = false; });
    EXPECT_TRUE(labels.isEmpty());
    changeSettings([](Settings& s) { s.showStationLayer = true; });
    EXPECT_EQ(labels.size(), 1);
    // Labels need both switches: hiding the stations took them away above, and here they go while
    // the station layer stays on.
    changeSettings([](Settings& s) { s.showStationLabels = false; });
    EXPECT_TRUE(labels.isEmpty());
    changeSettings([](Settings& s) { s.showStationLabels = true; });
    controller.move({38, 142}, 8.4);
    EXPECT_TRUE(labels.isEmpty());
    controller.move({38, 142}, 9);
    ASSERT_EQ(labels.size(), 1);
    // The label's text is drawn.
    const QImage image = render();
    int light = 0;
    for (int y = 0; y < image.height(); y += 1) {
        for (int x = 0; x < image.width(); x += 1) {
            light += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 10);
}

}  // namespace
}  // namespace varnek::station_labels_test
