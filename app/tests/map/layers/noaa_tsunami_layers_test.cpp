/*
 * Tests the two steps from NOAA messages to the map. noaaLineDraws() decides which coast is drawn
 * at which level, and is checked as plain data against a small geo. NoaaTsunamiLayers is then
 * checked through the scene: messages set in noaaTsunamiProvider and changed settings must show up
 * as layers in the NoaaTsunami slot. Both groups of tests share one set of small coasts, but the
 * first rendering test uses the shipped assets instead.
 */
#include <gtest/gtest.h>

#include "hazard/tsunami_palette.h"
#include "live_layers_fixture.h"
#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/layers/bulletins/noaa_tsunami_layers.h"
#include "noaa_geo_assets.h"
#include "state/sources/bulletin_providers.h"
#include "support/eventually.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::NoaaGeoAssets;

// All times share one date and hour, so messages differ by the minute alone, which is also the
// part that keysOf() prints. The minute must lie in 0 to 59, or the QTime is invalid.
QDateTime at(int minute) {
    return QDateTime(QDate(2025, 7, 29), QTime(23, minute), Qt::UTC);
}

// The message and its segments carry separate levels; the tests set them apart to show which one
// decides.
NoaaTsunamiMessage message(NoaaLevel level, QDateTime issuedAt, QList<NoaaSegment> segments = {}) {
    NoaaTsunamiMessage m;
    m.level = level;
    m.issuedAt = std::move(issuedAt);
    m.segments = std::move(segments);
    return m;
}

NoaaSegment segment(NoaaLevel level, QStringList zones) {
    NoaaSegment s;
    s.level = level;
    s.zones = std::move(zones);
    return s;
}

// Zones AKZ1 and AKZ2, and Japan and the Philippines under two names each.
class NoaaGeoFixture {
protected:
    NoaaGeoFixture() {
        assets.writeZones(json::array(
            {NoaaGeoAssets::line({{"code", "AKZ1"}, {"name", "one"}}, {{-150, 60}, {-149, 60}}),
             NoaaGeoAssets::line({{"code", "AKZ2"}, {"name", "two"}}, {{-148, 60}, {-147, 60}})}));
        // The Philippines have an empty code on purpose: their key must then come from the first
        // alias, giving country:PHILIPPINES, while Japan gives country:JPN.
        assets.writeCountries(json::array(
            {NoaaGeoAssets::line({{"code", "JPN"}, {"aliases", {"JAPAN", "NIPPON"}}},
                                 {{141, 38}, {141.2, 38.4}, {141.6, 38.3}}),
             NoaaGeoAssets::line({{"code", ""}, {"aliases", {"PHILIPPINES", "PILIPINAS"}}},
                                 {{121, 14}, {122, 15}})}));
    }

    // Declared before geo, whose initializer calls path(); the reverse order would read an
    // unconstructed object.
    NoaaGeoAssets assets;
    NoaaTsunamiGeo geo{assets.path()};
};

class NoaaLineDrawsTest : public NoaaGeoFixture, public ::testing::Test {
protected:
    // The NoaaGeoFixture base has written its files by the time this body runs. EXPECT is used
    // because the ASSERT macros return from the function, which a constructor does not allow.
    NoaaLineDrawsTest() { EXPECT_TRUE(NoaaGeoAssets::load(geo)); }

    // Packs each draw into key@priority@minute, so one list comparison covers the winner, its
    // level, its message and the order. A warning for AKZ1 issued at 23:00 reads AKZ1@5@00.
    static QStringList keysOf(const QList<NoaaLineDraw>& draws) {
        QStringList keys;
        for (const NoaaLineDraw& draw : draws) {
            keys.append(draw.key + u'@' +
                        QString::number(noaa_tsunami_layers::drawPriority(draw.level)) + u'@' +
                        draw.issuedAt.toString(QStringLiteral("mm")));
        }
        return keys;
    }
};

TEST_F(NoaaLineDrawsTest, AZoneGoesToTheHigherLevelThenTheStrictlyLaterMessage) {
    // AKZ1 goes from watch to warning although the warning is a minute older. AKZ2 stays at watch:
    // the message at minute 5 is a warning, but its segment says information, and the segment's
    // level counts. NOPE names no known zone and is dropped. The weaker coast comes first in the
    // result.
    const QList<NoaaLineDraw> draws = noaa_tsunami_layers::noaaLineDraws(
        {message(NoaaLevel::watch, at(1), {segment(NoaaLevel::watch, {"AKZ1", "AKZ2", "NOPE"})}),
         message(NoaaLevel::warning, at(0), {segment(NoaaLevel::warning, {"AKZ1"})}),
         // Same level, same time: the first stays; later time: it wins.
         message(NoaaLevel::watch, at(1), {segment(NoaaLevel::watch, {"AKZ2"})}),
         message(NoaaLevel::warning, at(5), {segment(NoaaLevel::information, {"AKZ2"})})},
        geo);
    EXPECT_EQ(keysOf(draws), (QStringList{"AKZ2@2@01", "AKZ1@5@00"}));
    EXPECT_EQ(noaa_tsunami_layers::lineWidth(draws[1].level), 9.0);

    // With equal levels the minutes run 1, 1, 3, 2: the 3 replaces the 1, and the 2 that follows
    // it does not win for being last in the list.
    const QList<NoaaLineDraw> later = noaa_tsunami_layers::noaaLineDraws(
        {message(NoaaLevel::warning, at(1), {segment(NoaaLevel::warning, {"AKZ1"})}),
         message(NoaaLevel::warning, at(1), {segment(NoaaLevel::warning, {"AKZ1"})}),
         message(NoaaLevel::warning, at(3), {segment(NoaaLevel::warning, {"AKZ1"})}),
         message(NoaaLevel::warning, at(2), {segment(NoaaLevel::warning, {"AKZ1"})})},
        geo);
    EXPECT_EQ(keysOf(later), (QStringList{"AKZ1@5@03"}));
}

TEST_F(NoaaLineDrawsTest, ThreatsColourEachResolvableCountryOnce) {
    NoaaTsunamiMessage threat = message(NoaaLevel::threat, at(4));
    // Five names leave two coasts: Japan and NIPPON are the same country, ATLANTIS resolves to
    // none, and the last two both lead to the Philippines.
    threat.countries = {"Japan", "NIPPON", "ATLANTIS", "Republic of the Philippines", "PILIPINAS"};
    NoaaTsunamiMessage cancelled = threat;
    cancelled.cancelled = true;
    // Issued later than the threat, so if the cancelled message counted, the keys would end in 09
    // instead of 04.
    cancelled.issuedAt = at(9);
    NoaaTsunamiMessage warning = threat;
    warning.level = NoaaLevel::warning;  // countries count only for threats
    warning.issuedAt = at(9);
    const QList<NoaaLineDraw> draws =
        noaa_tsunami_layers::noaaLineDraws({threat, cancelled, warning}, geo);
    EXPECT_EQ(keysOf(draws), (QStringList{"country:JPN@4@04", "country:PHILIPPINES@4@04"}));
    // The message's own level is a gate: at information it draws nothing, even with a warning
    // segment inside.
    EXPECT_TRUE(
        noaa_tsunami_layers::noaaLineDraws(
            {message(NoaaLevel::information, at(1), {segment(NoaaLevel::warning, {"AKZ1"})})}, geo)
            .isEmpty());
}

class NoaaTsunamiLayersTest : public NoaaGeoFixture, public testing::LiveLayersFixture {
protected:
    NoaaTsunamiLayersTest() {
        // The view is centred between the site at 141.0 and the epicentre at 142.0, so that both,
        // and the coast near them, can be read from the rendered image.
        controller.setViewSize(QSizeF(800, 600), 1.0);
        controller.move({38.3, 141.3}, 8);
    }
    void setMessages(const QList<NoaaTsunamiMessage>& messages) {
        scope.read(noaaTsunamiProvider).setAll(messages);
    }
    const MapLayerList& layers() const { return scene.layers(MapSlot::NoaaTsunami); }
    QPointF screenOf(const LatLng& point) const {
        return controller.camera().latLngToScreen(point);
    }
};

TEST_F(NoaaTsunamiLayersTest, SitesAndRingsFirstThenTheCoastInTheThreatColour) {
    NoaaTsunamiMessage threat = message(NoaaLevel::threat, at(4));
    threat.countries = {"JAPAN"};
    threat.lat = 38.0;
    threat.lon = 142.0;
    NoaaSite site;
    site.name = QStringLiteral("Sendai");
    site.lat = 38.25;
    site.lon = 141.0;
    // A site without a longitude cannot be placed; the hit test below must find Sendai alone.
    NoaaSite noLongitude = site;
    noLongitude.name = QStringLiteral("nowhere");
    noLongitude.lon.reset();
    threat.forecastSites = {site, noLongitude};
    setMessages({threat});
    // The shipped coasts are large enough to be decoded on a worker.
    NoaaTsunamiGeo shipped(asset_paths::assetsDir());
    // The test does not load the geo itself: the view starts that and shows the circles meanwhile.
    // The geo is declared first so that it outlives the view holding its address.
    NoaaTsunamiLayers view(context(), &shipped);
    EXPECT_FALSE(view.isReady());
    ASSERT_EQ(layers().size(), 1);
    ASSERT_NE(dynamic_cast<CircleLayer*>(layers()[0].get()), nullptr);
    const MapCamera& camera = controller.camera();
    EXPECT_EQ(layers()[0]->hitTest(camera, screenOf({38.25, 141.0})),
              (QList<QVariant>{QStringLiteral("Sendai")}));

    ASSERT_TRUE(testing::eventually([&] { return view.isReady(); }, testing::kSlowWorkMs));
    // Once loaded, the coast is inserted below the circles, which move from index 0 to 1.
    ASSERT_EQ(layers().size(), 2);
    EXPECT_NE(dynamic_cast<PolylineLayer*>(layers()[0].get()), nullptr);
    EXPECT_EQ(layers()[0]->caching(), MapLayerCaching::Cached);
    EXPECT_EQ(layers()[1]->caching(), MapLayerCaching::Live);
    // The shipped coast vertex nearest to Ishinomaki.
    LatLng vertex;
    // The stroke runs through the vertices, so a pixel at one is sure to lie on the line.
    // Distances are in degrees; with no vertex at all, best stays at 1e9 and the limit below fails
    // the test.
    double best = 1e9;
    const std::optional<NoaaCountryGeo> japan = shipped.countryFor(QStringLiteral("JAPAN"));
    ASSERT_TRUE(japan);
    for (const QList<LatLng>& line : japan->lines) {
        for (const LatLng& point : line) {
            const double d = std::hypot(point.latitude - 38.4, point.longitude - 141.3);
            if (d < best) {
                best = d;
                vertex = point;
            }
        }
    }
    ASSERT_LT(best, 0.1);
    const QImage image = render();
    const QColor accent = tsunami_palette::tsunamiAccentForRank(3);
    const QColor coast = pixelAt(image, screenOf(vertex));
    EXPECT_EQ(coast.rgb(), accent.rgb()) << coast.name().toStdString();
    // The epicentre ring is hollow.
    EXPECT_EQ(pixelAt(image, screenOf({38.0, 142.0})).rgb(), QColor(Qt::black).rgb());
}

TEST_F(NoaaTsunamiLayersTest, NothingWithoutAlertsOrWithTheSwitchesOff) {
    // Loading first lets the view have its coasts from the start. The threat has no sites or
    // epicentre, so the single layer is the coast.
    ASSERT_TRUE(NoaaGeoAssets::load(geo));
    NoaaTsunamiMessage threat = message(NoaaLevel::threat, at(4));
    threat.countries = {"JAPAN"};
    setMessages({threat});
    NoaaTsunamiLayers view(context(), &geo);
    ASSERT_EQ(layers().size(), 1);
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share a list.
    for (auto change : {+[](Settings& s) { s.showNoaaTsunami = false; },
                        +[](Settings& s) { s.showTsunamiArea = false; }}) {
        // Back to the defaults before each change, so that each switch is shown to hide the layer
        // by itself.
        changeSettings([](Settings& s) { s = Settings{}; });
        ASSERT_EQ(layers().size(), 1);
        changeSettings(change);
        EXPECT_TRUE(layers().isEmpty());
    }
    changeSettings([](Settings& s) { s = Settings{}; });
    threat.cancelled = true;
    // Both messages are present but neither counts: one is cancelled, the other is only
    // information.
    setMessages({threat, message(NoaaLevel::information, at(5))});
    EXPECT_TRUE(layers().isEmpty());
}

}  // namespace
}  // namespace varnek
