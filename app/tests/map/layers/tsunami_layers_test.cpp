/*
 * Checks how graded tsunami bulletins colour the coastline and make it blink, from the bulletin
 * list to the published layers and the painted pixels. The cases feed bulletins and settings in
 * through the fixture, construct the layers object on the fixture's context, then advance the
 * clock by hand and look at the map slot, the layer's drawing version or a rendered image. Clock,
 * scene and camera are shared with the code under test, so the order of steps matters: a position
 * taken before a camera move or a clock step would describe another frame.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "hazard/tsunami_palette.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/kit/render/map_renderer.h"
#include "map/layers/tsunami/tsunami_layers.h"
#include "map/layers/tsunami/tsunami_observation_layers.h"
#include "tsunami_map_fixture.h"

namespace varnek {
namespace {

using testing::TsunamiMapFixture;

// Each region string joins a segment name and a grade with a middle dot, as in "宮城県·Warning"; the
// part before the dot is what coastPoint looks up in the geodata.
TsunamiAlert jmaBulletin(QStringList regions) {
    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    alert.eventId = QStringLiteral("20240101161010");
    alert.issueTime = QStringLiteral("2024-01-01 16:22:00");
    alert.regions = std::move(regions);
    return alert;
}

TsunamiStationInfo tideStation(const QString& name, std::optional<double> maxHeight) {
    TsunamiStationInfo station;
    station.name = name;
    station.code = name;
    station.maxHeight = maxHeight;
    return station;
}

class TsunamiLayersTest : public TsunamiMapFixture {
protected:
    const MapLayerList& coast() const { return scene.layers(MapSlot::Tsunami); }

    // A point of the segment's longest line, on screen.
    QPointF coastPoint(const QString& name) {
        // Longest is counted in points, not in distance. The comparison is strict, so the first of
        // two equally long lines is kept.
        const QList<LatLng>* longest = nullptr;
        for (const TsunamiSegment& segment : loadedGeodata().japaneseSegments()) {
            for (const QList<LatLng>& line : segment.lines) {
                if (segment.name == name && (!longest || line.size() > longest->size())) {
                    longest = &line;
                }
            }
        }
        // An ASSERT would not compile in a function that returns a value, so the check only
        // records the failure and the null case still has to be handled below.
        EXPECT_NE(longest, nullptr) << name.toStdString();
        // The middle vertex lies on the drawn line itself. The result holds only for the camera as
        // it is at this call.
        return longest ? controller.camera().latLngToScreen(longest->at(longest->size() / 2))
                       : QPointF();
    }
};

TEST_F(TsunamiLayersTest, GradedCoastBlinksOnTheClockAndIsBuiltOnce) {
    setBulletins({jmaBulletin({QStringLiteral("宮城県·Warning"), QStringLiteral("岩手県·Watch")})});
    TsunamiLayers layers(tsunamiContext());
    ASSERT_EQ(coast().size(), 1);
    // Holding the pointer keeps the layer alive, so a replacement could not get the same address
    // and pass the identity checks below.
    const std::shared_ptr<MapLayer> lines = coast().front();
    EXPECT_EQ(lines->caching(), MapLayerCaching::Live);
    EXPECT_TRUE(layers.isBlinking());
    // Comparing the whole vector also proves that a single timer is armed, not one for each
    // region.
    EXPECT_EQ(clock.msToArmedTimers(), std::vector<qint64>{400});

    // One millisecond short of the first flip, so the version read next still belongs to the
    // visible phase.
    clock.advance(399);
    EXPECT_EQ(coast().size(), 1);
    const quint64 shown = lines->drawingVersion();
    clock.advance(1);
    // The hidden phase keeps the layer in the stack, drawn as nothing (see the snapshot
    // situation below), and tells the map its drawing changed.
    ASSERT_EQ(coast().size(), 1);
    EXPECT_EQ(coast().front(), lines);
    const quint64 hidden = lines->drawingVersion();
    EXPECT_NE(hidden, shown);
    clock.advance(400);
    ASSERT_EQ(coast().size(), 1);
    EXPECT_EQ(coast().front(), lines);  // shown again, not made again
    EXPECT_NE(lines->drawingVersion(), hidden);

    // The segment name is what a tap on the coast reports.
    const QList<QVariant> hits =
        lines->hitTest(controller.camera(), coastPoint(QStringLiteral("宮城県")));
    // Without this stop an empty hit list would skip the loop and pass unnoticed.
    ASSERT_FALSE(hits.isEmpty());
    for (const QVariant& hit : hits) {
        EXPECT_EQ(hit.toString(), QStringLiteral("宮城県"));
    }
}

// Cached layers under and over the blinking coast are rasterised once: a blink changes no
// tile's drawing.
TEST_F(TsunamiLayersTest, BlinkingLeavesTheTilesOfTheCachedLayersAroundIt) {
    MapPolygon land;
    land.points = {{35.0, 139.0}, {35.0, 143.0}, {41.0, 143.0}, {41.0, 139.0}};
    land.color = QColor(0x3C, 0x3C, 0x3C);
    scene.setLayers(MapSlot::StaticBase, {std::make_shared<PolygonLayer>(QList<MapPolygon>{land})});
    MapPolyline farCoast;
    farCoast.points = {{36.0, 140.5}, {40.0, 141.5}};
    farCoast.color = Qt::red;
    scene.setLayers(MapSlot::NoaaTsunami,
                    {std::make_shared<PolylineLayer>(QList<MapPolyline>{farCoast})});
    setBulletins({jmaBulletin({QStringLiteral("宮城県·Warning")})});
    TsunamiLayers layers(tsunamiContext());
    // If the coast did not blink, the unchanged tile count below would prove nothing.
    ASSERT_TRUE(layers.isBlinking());

    MapRenderer renderer(scene);
    QImage frame(controller.camera().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto paintFrame = [&] {
        // The painter ends with each call of the lambda, since Qt allows just one active painter
        // on an image at a time.
        QPainter painter(&frame);
        renderer.paint(painter, controller.camera(), MapRenderer::Mode::Sync);
    };
    paintFrame();
    const int rasterised = scene.tileCache().rasterisedCount();
    ASSERT_GT(rasterised, 0);
    // Four intervals run through hidden, visible, hidden and visible, so both directions of the
    // flip are covered twice.
    for (int phase = 0; phase < 4; ++phase) {
        SCOPED_TRACE(phase);
        clock.advance(tsunami_layers::kBlinkIntervalMs);
        paintFrame();
        EXPECT_EQ(scene.tileCache().rasterisedCount(), rasterised);
    }
}

TEST_F(TsunamiLayersTest, NothingShowsOrBlinksWithoutAnAlertOrTheSwitch) {
    TsunamiLayers layers(tsunamiContext());
    EXPECT_TRUE(coast().isEmpty());
    EXPECT_FALSE(layers.isBlinking());

    setBulletins({jmaBulletin({QStringLiteral("宮城県·Watch")})});
    EXPECT_EQ(coast().size(), 1);
    clock.advance(400);  // hidden phase
    changeSettings([](Settings& s) { s.showTsunamiArea = false; });
    EXPECT_TRUE(coast().isEmpty());
    EXPECT_FALSE(layers.isBlinking());
    // Switching off must also disarm the timer, not just empty the slot.
    EXPECT_TRUE(clock.msToArmedTimers().empty());
    // Switched on again, the coast starts in its visible phase.
    changeSettings([](Settings& s) { s.showTsunamiArea = true; });
    EXPECT_EQ(coast().size(), 1);

    // An active alert that colours no segment: nothing, and no blinking.
    setBulletins({jmaBulletin({QStringLiteral("宮城県·Warning·Slight")})});
    // The Watch coast shown a moment ago has to go as well, because the new list replaces the old
    // one.
    EXPECT_TRUE(coast().isEmpty());
    EXPECT_FALSE(layers.isBlinking());
}

// The map snapshot's "tsunami" situation, drawn offscreen.
TEST_F(TsunamiLayersTest, SnapshotSituationShowsGradeColoursInTheVisiblePhase) {
    // The move comes before coastPoint and render, which both depend on the current camera.
    controller.move({38.5, 141.5}, 7);
    TsunamiAlert bulletin =
        jmaBulletin({QStringLiteral("宮城県·Warning"), QStringLiteral("岩手県·Watch"),
                     QStringLiteral("福島県·Forecast")});
    bulletin.stations = {tideStation(QStringLiteral("石巻市鮎川"), 1.2),
                         tideStation(QStringLiteral("大船渡"), 0.2)};
    setBulletins({bulletin});
    TsunamiLayers coastLayers(tsunamiContext());
    TsunamiObservationLayers pillars(tsunamiContext());

    const QPointF miyagi = coastPoint(QStringLiteral("宮城県"));
    const QPointF iwate = coastPoint(QStringLiteral("岩手県"));
    const QImage visible = render();
    EXPECT_EQ(pixelAt(visible, miyagi), QColor(0xFF, 0x9F, 0x0A));
    EXPECT_EQ(pixelAt(visible, iwate), QColor(0xFF, 0xE0, 0x4D));
    // Ties the literal colour to the palette, so a palette change fails here and not only in the
    // pixel checks.
    EXPECT_EQ(tsunami_palette::tsunamiAccentForRank(3), QColor(0xFF, 0x9F, 0x0A));

    clock.advance(400);
    const QImage hidden = render();
    EXPECT_NE(pixelAt(hidden, miyagi), QColor(0xFF, 0x9F, 0x0A));
    EXPECT_NE(pixelAt(hidden, iwate), QColor(0xFF, 0xE0, 0x4D));
    // The pillars stay: 1.2 m is a rank-3 bar 10.8 px high.
    const QPointF ayukawa = stationPoint(QStringLiteral("石巻市鮎川"));
    // Five pixels above the foot is inside the bar: 1.2 m at 9 px per metre gives 10.8 px.
    EXPECT_EQ(pixelAt(hidden, ayukawa - QPointF(0, 5)), tsunami_palette::tsunamiAccentForRank(3));
}

}  // namespace
}  // namespace varnek
