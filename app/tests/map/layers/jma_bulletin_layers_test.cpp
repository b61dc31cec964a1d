/*
 * Checks how bulletin reports, GIS areas and observed station intensities become map layers,
 * marker texts and hit values. Plain tests call the selection and building functions directly with
 * hand-made lists. Fixture tests construct a layer view first, then push reports, observations,
 * active events or settings and read back the slots of the shared scene. Warning polygons need one
 * more step, because their areas load asynchronously and the test has to wait for isReady before
 * it looks at the slot.
 */
#include <gtest/gtest.h>

#include <QPromise>

#include "live_layers_fixture.h"
#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/layers/bulletins/jma_gis_warning_layers.h"
#include "map/layers/bulletins/jma_observed_station_layers.h"
#include "map/layers/bulletins/jma_xml_geophysical_layers.h"
#include "map/layers/bulletins/jma_xml_layers.h"
#include "map/layers/bulletins/quake_info_marker.h"
#include "map/layers/stations/station_badge_layer.h"
#include "map/map_style.h"
#include "state/sources/bulletin_providers.h"
#include "support/eventually.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

// Report times are plain strings, so tests that don't depend on the time pass a short "1" and get
// ties on purpose.
JmaXmlReport earlyWarning(const QString& eventId, const QString& reportTime,
                          const QStringList& codes) {
    JmaXmlReport report;
    report.title = QStringLiteral("緊急地震速報（警報）");
    report.infoKind = QStringLiteral("緊急地震速報");
    report.eventId = eventId;
    report.reportTime = reportTime;
    report.areaCodes = codes;
    return report;
}

// The fixed epicentre makes each report placeable on the map; a test that needs an unplaced one
// resets a coordinate afterwards. A nullopt magnitude or an empty maxIntensity stands for a value
// the bulletin lacks.
JmaXmlReport quakeInfo(const QString& reportTime, std::optional<double> magnitude,
                       const QString& maxIntensity) {
    JmaXmlReport report;
    report.title = QStringLiteral("震源・震度に関する情報");
    report.infoKind = QStringLiteral("地震情報");
    report.reportTime = reportTime;
    report.latitude = 38.3;
    report.longitude = 141.6;
    report.magnitude = magnitude;
    report.maxIntensity = maxIntensity;
    return report;
}

// Gives one "event:codes" string per report, such as "A:221", in list order, so a single
// comparison checks which report was chosen, its codes and its position.
QStringList codesOf(const QList<JmaXmlReport>& reports) {
    QStringList codes;
    for (const JmaXmlReport& report : reports) {
        codes.append(report.eventId + u':' + report.areaCodes.join(u','));
    }
    return codes;
}

// For event A the later report time wins in either input order, so 221 replaces 220.
TEST(JmaGisWarningAreasTest, TheLatestWarningOfEachOfTheFirstThreeEvents) {
    const JmaXmlReport early = earlyWarning("A", "2024-04-17T23:14:58+09:00", {"220"});
    const JmaXmlReport later = earlyWarning("A", "2024-04-17T23:15:00+09:00", {"221"});
    EXPECT_EQ(codesOf(jma_gis_warning_layers::latestEarthquakes({early, later})),
              (QStringList{"A:221"}));
    EXPECT_EQ(codesOf(jma_gis_warning_layers::latestEarthquakes({later, early})),
              (QStringList{"A:221"}));

    // Shares event B and has a later time than its warnings, yet must not displace them, as it is
    // no warning.
    JmaXmlReport info = quakeInfo("2024-04-17T23:20:00+09:00", 6.0, "5-");
    info.eventId = "B";
    // Six reports, four warned events: E is the fourth event and is dropped. The second B report
    // has the same time "1" as the first, and on a tie the first stays, hence B:1 and not B:5.
    const QList<JmaXmlReport> four{earlyWarning("B", "1", {"1"}), info,
                                   earlyWarning("C", "1", {"2"}), earlyWarning("D", "1", {"3"}),
                                   earlyWarning("E", "1", {"4"}), earlyWarning("B", "1", {"5"})};
    EXPECT_EQ(codesOf(jma_gis_warning_layers::latestEarthquakes(four)),
              (QStringList{"B:1", "C:2", "D:3"}));
}

TEST(JmaGisWarningAreasTest, EachCodeIsFilledOncePerBulletin) {
    const JmaGisPolygon square{{{38, 140}, {38, 141}, {39, 141}}, {}};
    const QList<JmaGisArea> areas{{"220", "宮城県北部", {square, square}},
                                  {"221", "宮城県南部", {square}},
                                  {"220", "重複", {square}},
                                  {"300", "other", {square}}};
    // Code 220 yields its two polygons once although it is asked for twice, and the second area
    // with code 220 adds nothing. 221 yields one and 999 matches no area, which makes 2 + 1 = 3.
    const QList<MapPolygon> polygons = jma_gis_warning_layers::polygonsForCodes(
        {"220", "221", "220", "999"}, areas, QStringLiteral("緊急地震速報（警報）"));
    ASSERT_EQ(polygons.size(), 3);
    EXPECT_EQ(polygons[0].hitValue.toString(), QStringLiteral("宮城県北部 · 緊急地震速報（警報）"));
    EXPECT_EQ(polygons[2].hitValue.toString(), QStringLiteral("宮城県南部 · 緊急地震速報（警報）"));
    EXPECT_EQ(polygons[0].color.rgba(), 0x88FFB300u);
    EXPECT_EQ(polygons[0].borderColor.alpha(), qRound(0.95 * 255));
    EXPECT_DOUBLE_EQ(polygons[0].borderStrokeWidth, 1.2);
}

class JmaBulletinLayersTest : public testing::LiveLayersFixture {
protected:
    // The view size and camera have to take in northern Miyagi and the epicentre at 38.3, 141.6,
    // since tests read pixels and tooltips at those screen positions.
    JmaBulletinLayersTest() {
        controller.setViewSize(QSizeF(800, 600), 1.0);
        controller.move({38.3, 140.9}, 8);
    }

    void setReports(const QList<JmaXmlReport>& reports) {
        scope.read(jmaXmlReportsProvider).setAll(reports);
    }
    void setObserved(const QList<JmaObservedStation>& stations) {
        scope.read(jmaObservedIntensityProvider).setState(JmaObservedIntensity{stations});
    }
    QPointF screenOf(const LatLng& point) const {
        return controller.camera().latLngToScreen(point);
    }
};

TEST_F(JmaBulletinLayersTest, WarningAreasFillTheNamedShippedAreas) {
    JmaGisWarningLayers view(context());
    setReports({earlyWarning("A", "1", {"220", "221"})});
    // The view starts its load when reports name areas, so the slot can be checked only after the
    // load has finished.
    ASSERT_TRUE(testing::eventually([&] { return view.isReady(); }, testing::kSlowWorkMs));
    const MapLayerList& layers = scene.layers(MapSlot::JmaGisWarnings);
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0]->caching(), MapLayerCaching::Cached);
    // Wakuya, in northern Miyagi: the amber fill at its alpha over the black map.
    const QPointF wakuya = screenOf({38.54, 141.13});
    EXPECT_EQ(layers[0]->hitTest(controller.camera(), wakuya),
              (QList<QVariant>{QStringLiteral("宮城県北部 · 緊急地震速報（警報）")}));
    const QColor fill = pixelAt(render(), wakuya);
    // Amber FFB300 at alpha 0x88 (136) over black: red 255 × 136 / 255 = 136, green 179 × 136 /
    // 255 ≈ 95, blue 0. The tolerance of 3 absorbs rounding in the blend.
    EXPECT_NEAR(fill.red(), 0x88, 3);
    EXPECT_NEAR(fill.green(), 0xB3 * 0x88 / 255, 3);
    EXPECT_EQ(fill.blue(), 0);

    // Replacing the warning with plain earthquake information leaves no areas to fill, so the slot
    // empties.
    setReports({quakeInfo("2", 6.0, "5-")});
    EXPECT_TRUE(scene.layers(MapSlot::JmaGisWarnings).isEmpty());
}

TEST_F(JmaBulletinLayersTest, AFailedLoadIsAskedAgainOnlyWhenTheRequestedSetChanges) {
    int requests = 0;
    // The lambda holds a reference to the counter, so the counter must be declared before the view
    // and outlive it. The future it returns has already finished with an exception.
    JmaGisWarningLayers view(context(), [&requests](JmaGisLayer) {
        ++requests;
        QPromise<QList<JmaGisArea>> failing;
        failing.start();
        failing.setException(std::make_exception_ptr(std::runtime_error("damaged")));
        failing.finish();
        return failing.future();
    });
    EXPECT_EQ(requests, 0);
    setReports({earlyWarning("A", "1", {"220"})});
    // A failed load counts as ready too; otherwise this wait would time out.
    ASSERT_TRUE(testing::eventually([&] { return view.isReady(); }, testing::kSlowWorkMs));
    // Adding event B with code 221 starts no second load. The count reaches 2 only after the
    // reports were emptied and a warning came in again.
    setReports({earlyWarning("A", "1", {"220"}), earlyWarning("B", "1", {"221"})});
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(scene.layers(MapSlot::JmaGisWarnings).isEmpty());
    setReports({});
    setReports({earlyWarning("C", "1", {"220"})});
    EXPECT_EQ(requests, 2);
}

// The order runs from least to most severe: the unknown one, then 100 of class 1, then 900 of
// class 3. Badges come from the severe end, so the limit of 900 leaves just class 3. The unknown
// station gets no circle, hence 1000 circles for 1001 stations.
TEST(JmaObservedStationsTest, CirclesForAllBadgesForTheNineHundredMostSevere) {
    QList<JmaObservedStation> stations;
    for (int i = 0; i < 1000; ++i) {
        stations.append(
            {38.0 + i * 0.001, 140.5, i < 100 ? QStringLiteral("1") : QStringLiteral("3")});
    }
    stations.append({38.0, 141.0, QStringLiteral("不明")});
    stations.move(150, 0);  // a severe one first
    const QList<JmaObservedStation> sorted =
        jma_observed_station_layers::visibleBySeverity(stations, {37, 140, 40, 142});
    ASSERT_EQ(sorted.size(), 1001);
    EXPECT_EQ(sorted.front().intensity, QStringLiteral("不明"));
    EXPECT_EQ(jma_observed_station_layers::circlesFor(sorted, 8).size(), 1000);
    const QList<StationBadge> badges = jma_observed_station_layers::badgesFor(sorted);
    ASSERT_EQ(badges.size(), 900);
    EXPECT_TRUE(std::all_of(badges.cbegin(), badges.cend(), [](const StationBadge& badge) {
        return badge.tone->code == u"3" && badge.shape == StationBadgeShape::square;
    }));
}

TEST(JmaObservedStationsTest, ClassZeroHasTheLowestColourAndTheClassOneSize) {
    const QList<MapCircle> circles = jma_observed_station_layers::circlesFor(
        {{38, 140, QStringLiteral("0")}, {38, 140, QStringLiteral("5+")}}, 11);
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles[0].color.rgb(), jma_palette::kJmaTones[0].fill.rgb());
    EXPECT_EQ(circles[0].color.alpha(), qRound(0.95 * 255));
    // Class 0 is sized as rank 1: 1 × 0.14 + 3.0 = 3.14 before the zoom scale, against 3.84 for
    // rank 6.
    EXPECT_DOUBLE_EQ(circles[0].radius, (1 * 0.14 + 3.0) * MapStyle::stationScaleForZoom(11));
    // 5.3 falls in "5+" (rank 6).
    EXPECT_DOUBLE_EQ(circles[1].radius, (6 * 0.14 + 3.0) * MapStyle::stationScaleForZoom(11));
}

// The bounds run from 170 east across to -170, so west is greater than east. A station 0.4°
// outside the western edge (169.6) is kept and one 0.6° outside (169.4) is not, which shows a
// small margin around the view.
TEST(JmaObservedStationsTest, ViewsAcrossTheAntimeridianKeepBothSides) {
    const QList<JmaObservedStation> visible = jma_observed_station_layers::visibleBySeverity(
        {{0, 179.9, "1"}, {0, -179.5, "1"}, {0, 0, "1"}, {0, 169.6, "1"}, {0, 169.4, "1"}},
        {-10, 170, 10, -170});
    ASSERT_EQ(visible.size(), 3);
    EXPECT_EQ(visible[2].longitude, 169.6);
}

TEST_F(JmaBulletinLayersTest, AnActiveWarningHidesObservationsAndTheMarker) {
    JmaObservedStationLayers stations(context());
    JmaXmlGeophysicalLayers marker(context());
    setObserved({{38.3, 141.0, QStringLiteral("4")}});
    // The warning bulletin is newer than the information but hides nothing by itself; only an
    // active event does that below.
    setReports({quakeInfo("2024-01-01T00:00:00+09:00", std::nullopt, {}),
                earlyWarning("A", "2024-01-02T00:00:00+09:00", {"220"})});
    const auto shown = [&] {
        return std::pair(scene.layers(MapSlot::JmaObservedStations).size(),
                         scene.layers(MapSlot::JmaXmlGeophysical).size());
    };
    EXPECT_EQ(shown(), std::pair(qsizetype(2), qsizetype(1)));
    // The qualified call is needed because the local variable named warning hides the fixture's
    // function from its own initializer on.
    EarthquakeEvent warning =
        JmaBulletinLayersTest::warning("A", 38.3, 141.6, 10, 6, testing::kInstantMs);
    setActive({warning});
    EXPECT_EQ(shown(), std::pair(qsizetype(0), qsizetype(0)));
    // A cancelled event no longer counts as active, so both slots fill again even though it is
    // still in the list.
    warning.cancelled = true;
    setActive({warning});
    EXPECT_EQ(shown(), std::pair(qsizetype(2), qsizetype(1)));
    EXPECT_EQ(scene.tooltipAt(controller.camera(), screenOf({38.3, 141.6})),
              QStringLiteral("震源・震度に関する情報"));
    // This setting governs the station layers alone; the epicentre marker stays.
    changeSettings([](Settings& s) { s.showStationLayer = false; });
    EXPECT_EQ(shown(), std::pair(qsizetype(0), qsizetype(1)));
}

// The label rounds the magnitude to one decimal (6.04 becomes M6.0) and leaves out a missing part
// together with its separator. With neither part it falls back to 地震情報.
TEST(QuakeInfoMarkerTest, LabelAndTooltipTexts) {
    EXPECT_EQ(quake_info_marker::labelText(quakeInfo("1", 6.04, "5-")),
              QStringLiteral("M6.0 · 最大5-"));
    EXPECT_EQ(quake_info_marker::labelText(quakeInfo("1", 4.0, {})), QStringLiteral("M4.0"));
    EXPECT_EQ(quake_info_marker::labelText(quakeInfo("1", std::nullopt, "3")),
              QStringLiteral("最大3"));
    EXPECT_EQ(quake_info_marker::labelText(quakeInfo("1", std::nullopt, {})),
              QStringLiteral("地震情報"));

    JmaXmlReport report = quakeInfo("1", 6.0, "5-");
    report.headline = QStringLiteral("揺れの強かった地域");
    // Nine areas are given and eight appear, so the ninth is cut. An empty headline or area list
    // leaves no blank line in the tooltip.
    for (int i = 1; i <= 9; ++i) {
        report.areas.append(QString::number(i));
    }
    EXPECT_EQ(quake_info_marker::tooltipText(report),
              QStringLiteral("震源・震度に関する情報\n揺れの強かった地域\n1、2、3、4、5、6、7、8"));
    report.headline.clear();
    report.areas.clear();
    EXPECT_EQ(quake_info_marker::tooltipText(report), QStringLiteral("震源・震度に関する情報"));
}

// Three reports at second 09 are the newest, and each fails for one reason: no longitude, the
// volcano category, or a title naming an early warning while infoKind still says 地震情報. Of the two
// at second 05 the first in the list wins, hence magnitude 5.0 and not 6.0.
TEST(JmaXmlLayersTest, TheNewestPositionedInformationThatIsNoWarning) {
    JmaXmlReport first = quakeInfo("2024-01-01T00:00:05+09:00", 5.0, "3");
    JmaXmlReport tie = quakeInfo("2024-01-01T00:00:05+09:00", 6.0, "4");
    JmaXmlReport older = quakeInfo("2024-01-01T00:00:01+09:00", 4.0, "2");
    JmaXmlReport unplaced = quakeInfo("2024-01-01T00:00:09+09:00", 7.0, "5-");
    unplaced.longitude.reset();
    JmaXmlReport volcano = quakeInfo("2024-01-01T00:00:09+09:00", 7.0, "5-");
    volcano.category = JmaXmlReportCategory::volcano;
    JmaXmlReport titled = quakeInfo("2024-01-01T00:00:09+09:00", 7.0, "5-");
    titled.title = QStringLiteral("緊急地震速報（地震動予報）");
    const std::optional<JmaXmlReport> latest = jma_xml_layers::latestNonWarningEarthquakeInfo(
        {older, first, unplaced, tie, volcano, titled});
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->magnitude, 5.0);
    EXPECT_FALSE(jma_xml_layers::latestNonWarningEarthquakeInfo({unplaced, volcano, titled}));
}

}  // namespace
}  // namespace varnek
