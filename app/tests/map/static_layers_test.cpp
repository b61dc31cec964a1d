/*
 * Drives StaticLayers against small asset files written to a temporary folder, and at the end
 * against the shipped ones. A test fills or damages an AssetFolder, builds StaticLayers on its
 * path, starts ensureLoaded() or ensureAdminLoaded(), and waits for the returned future through
 * finish() before reading the loaded lists. The main load and the admin regions load are separate.
 * Expected values follow from the fixture coordinates, which stand longitude first as GeoJSON has
 * them, while LatLng takes latitude first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "config/asset_paths.h"
#include "geo_names/wgs84_geodesic.h"
#include "map/static_layers.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

using nlohmann::json;

json lineFeature(json properties, json coordinates, const char* type = "LineString") {
    return {{"type", "Feature"},
            {"properties", std::move(properties)},
            {"geometry", {{"type", type}, {"coordinates", std::move(coordinates)}}}};
}

json collection(json features) {
    return {{"type", "FeatureCollection"}, {"features", std::move(features)}};
}

// A square ring 10 degrees wide whose southern edge bulges by `bump` degrees.
json bumpedSquare(double bump) {
    // The sixth point repeats the first to close the ring. The bump is the distance of {5, -bump}
    // from the straight edge between {0, 0} and {10, 0}, so a tolerance above it leaves 5 points
    // and one below it leaves 6.
    return json::array({json::array({{0, 0}, {5, -bump}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})});
}

// An asset folder with a small file for every asset; tests change what they need.
class AssetFolder {
public:
    AssetFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("Resource"));
        write("SEKAI.geo.json",
              collection({lineFeature({{"name", "Japan"}, {"name_zh", "日本"}}, bumpedSquare(1),
                                      "Polygon"),
                          lineFeature({{"name", "Nowhere"}}, bumpedSquare(2), "Polygon")}));
        write("cn.fault.modified.geo.json",
              collection({lineFeature({{"name", "F1"}}, {{100, 30}, {101, 31}, {102, 30}}),
                          lineFeature({{"name", "F2"}}, {{{100, 20}}, {{100, 21}, {101, 21}}},
                                      "MultiLineString")}));
        // json::array is spelled out because braces around a single json value can be taken as a
        // copy of that value instead of a one-element array.
        write("plate_boundaries.geo.json",
              collection(json::array({lineFeature({{"name", "PA-NA"}}, {{140, 40}, {145, 45}})})));
        write("tsunami_area_cn.geojson",
              collection(json::array(
                  {lineFeature({{"code", "CN01"}, {"name", "厦门"}, {"name_en", "Xiamen"}},
                               {{118, 24}, {118.1, 24.1}})})));
        // Code 100 comes twice, as a LineString and as a MultiLineString, so its three lines have
        // to end up in one segment even with another code between them.
        write("jp.tsunami.geo.json",
              collection({
                  lineFeature({{"code", "100"}, {"name", "北海道"}, {"enName", "Hokkaido"}},
                              {{141, 42}, {142, 42}}),
                  lineFeature({{"code", "200"}, {"name", "東京湾"}, {"enName", "Tokyo Bay"}},
                              {{139.8, 35.5}, {139.9, 35.6}}),
                  lineFeature({{"code", "100"}, {"name", "北海道"}, {"enName", "Hokkaido"}},
                              {{{143, 43}, {144, 43}}, {{145, 43}, {146, 43}}}, "MultiLineString"),
                  {{"type", "Feature"}, {"properties", {{"code", "300"}}}},  // no geometry
              }));
        // The first two aliases share one position. The other two are there to be dropped: one has
        // its latitude as a string, the other has no longitude.
        write("jma_tide_stations.json",
              {{"aliases",
                {{"鮎川", {{"latitude", 38.3}, {"longitude", 141.5}}},
                 {"石巻市鮎川", {{"latitude", 38.3}, {"longitude", 141.5}}},
                 {"text", {{"latitude", "38.3"}, {"longitude", 141.5}}},
                 {"partial", {{"latitude", 38.3}}}}}});
        write("eew_admin_regions.geojson", adminRegions("regionId"));
    }

    QString path() const { return m_dir.path(); }

    // ASSERT_TRUE returns from the function it stands in, so a failure here ends the write but not
    // the constructor or test that called it. Truncate lets a test replace a file the constructor
    // has already written.
    void write(const char* name, const json& value) const {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("Resource/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(value.dump()));
    }
    void remove(const char* name) const {
        QFile::remove(
            QDir(m_dir.path()).filePath(QStringLiteral("Resource/") + QLatin1String(name)));
    }

    // Three parts under one name (the last too small to count), a region known
    // only by its code and one known only by its name.
    static json adminRegions(const char* idKey) {
        // The ring spans longitude 135 to 136 and latitude 34 to 35, which puts the middle of its
        // box at {34.5, 135.5}. It is left open, with three points.
        const json part = json::array({json::array({{135, 34}, {136, 34}, {136, 35}})});
        const json sliver = json::array({json::array({{137, 34}, {137.5, 34}})});
        return collection({
            lineFeature({{"name", "三分"}, {idKey, "301"}, {"code", "999"}},
                        {part, part, part, sliver}, "MultiPolygon"),
            lineFeature({{"name", "コード"}, {"code", "420"}}, part, "Polygon"),
            lineFeature({{"name", "名前だけ"}}, part, "Polygon"),
            lineFeature({{"name", ""}, {"code", "500"}}, part, "Polygon"),  // no name: skipped
        });
    }

private:
    // Deletes the folder when the object goes, so an AssetFolder has to outlive the loads that
    // read from it.
    QTemporaryDir m_dir;
};

::testing::AssertionResult finish(const QFuture<void>& load) {
    // Inside varnek, testing is the project's own helper namespace, which is why gtest's result
    // type is written with a leading ::.
    return testing::eventually([&] { return load.isFinished(); }, testing::kSlowWorkMs);
}

// The second ensureLoaded() comes before the first is waited for, so a single changed signal shows
// that both calls share one load.
TEST(StaticLayers, OneLoadForEveryCallerAndListsBuiltOncePerZoom) {
    AssetFolder assets;
    StaticLayers layers(assets.path());
    QSignalSpy changed(&layers, &StaticLayers::changed);
    EXPECT_TRUE(layers.landForZoom(5).isEmpty());
    EXPECT_TRUE(layers.faultsForZoom(5).isEmpty());

    const QFuture<void> first = layers.ensureLoaded();
    const QFuture<void> second = layers.ensureLoaded();
    ASSERT_TRUE(finish(first));
    ASSERT_TRUE(finish(second));
    EXPECT_TRUE(layers.loaded());
    EXPECT_EQ(changed.count(), 1);

    // Nothing was cached while empty; now each zoom answers one list, also past
    // the zooms prepared with the load.
    for (const int zoom : {5, 14}) {
        const QList<MapPolygon> land = layers.landForZoom(zoom);
        ASSERT_EQ(land.size(), 2);
        // isSharedWith compares the storage behind the two QLists, not their contents, so a list
        // rebuilt with equal polygons would fail here.
        EXPECT_TRUE(land.isSharedWith(layers.landForZoom(zoom)));
        EXPECT_TRUE(layers.faultsForZoom(zoom).isSharedWith(layers.faultsForZoom(zoom)));
    }
    // name_zh wins over name for the hit value; Nowhere, which has just a name, falls back to it.
    const MapPolygon japan = layers.landForZoom(5).front();
    EXPECT_EQ(japan.hitValue.toString(), QStringLiteral("日本"));
    EXPECT_EQ(japan.color, QColor(0x3C, 0x3C, 0x3C));
    EXPECT_EQ(japan.borderColor, QColor(0x5A, 0x5A, 0x5A));
    EXPECT_EQ(japan.borderStrokeWidth, 1.0);
    EXPECT_FALSE(japan.disableHolesBorder);
    EXPECT_EQ(layers.landForZoom(5)[1].hitValue.toString(), QStringLiteral("Nowhere"));

    // A later call is the same finished load: the changed file is not read again.
    assets.remove("SEKAI.geo.json");
    ASSERT_TRUE(finish(layers.ensureLoaded()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(layers.landPolygons().size(), 2);
}

TEST(StaticLayers, ToleranceFollowsTheZoom) {
    // Each land polygon's bump sits just above or just below a zoom's tolerance.
    struct Case {
        int zoom;
        double tolerance;
    };
    // The table fits 1.125 / 2^zoom held between 0.0008 and 0.2. Zoom 3 gives 1.125 / 8 = 0.140625
    // and zoom 10 gives 1.125 / 1024 = 0.0010986328125. Zoom 2 would give 0.28125 and is capped at
    // 0.2; zoom 11 would give about 0.00055 and is raised to 0.0008.
    const Case cases[] = {{0, 0.2},     {2, 0.2},    {3, 0.140625}, {10, 0.0010986328125},
                          {11, 0.0008}, {18, 0.0008}};
    AssetFolder assets;
    json features = json::array();
    for (const Case& c : cases) {
        features.push_back(
            lineFeature({{"name", "above"}}, bumpedSquare(c.tolerance * 1.01), "Polygon"));
        features.push_back(
            lineFeature({{"name", "below"}}, bumpedSquare(c.tolerance * 0.99), "Polygon"));
    }
    assets.write("SEKAI.geo.json", collection(features));
    StaticLayers layers(assets.path());
    ASSERT_TRUE(finish(layers.ensureLoaded()));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].zoom);
        // Polygons come back in file order, so case i owns 2 * i (above) and 2 * i + 1 (below).
        // The other cases' polygons are in the list too, hence 12 at every zoom tried.
        const QList<MapPolygon> land = layers.landForZoom(cases[i].zoom);
        ASSERT_EQ(land.size(), qsizetype(2 * std::size(cases)));
        // The open ring keeps its repeated end point; the bump is the second point.
        EXPECT_EQ(land[qsizetype(2 * i)].points.size(), 6);
        EXPECT_EQ(land[qsizetype(2 * i + 1)].points.size(), 5);
    }
}

// A ring the zoom's simplification would thin by less than a tenth is drawn from the shipped
// points themselves, held once for all such zooms; one it thins more gets its own points.
TEST(StaticLayers, RingsSimplificationBarelyThinsShareTheShippedPoints) {
    // Ten points 0.0015 degrees off the southern edge, on either side in turn: kept at zoom 10
    // (tolerance 0.0011), gone at zoom 9 (0.0022); and one point in line with its neighbours,
    // gone at every zoom.
    json ring = json::array({{0, 0}});
    for (int i = 1; i <= 10; ++i) {
        ring.push_back({i * 0.9, i % 2 == 0 ? 0.0015 : -0.0015});
    }
    // {10, 5} is the point in line with its neighbours, and the last corner closes the ring: 1 +
    // 10 + 5 = 16 points.
    for (const json& corner : json::array({{10, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 0}})) {
        ring.push_back(corner);
    }
    AssetFolder assets;
    assets.write("SEKAI.geo.json", collection(json::array({lineFeature(
                                       {{"name", "bumpy"}}, json::array({ring}), "Polygon")})));
    StaticLayers layers(assets.path());
    ASSERT_TRUE(finish(layers.ensureLoaded()));
    const QList<LatLng>& shipped = layers.landPolygons().front().front();
    ASSERT_EQ(shipped.size(), 16);

    // Zoom 10 would drop just {10, 5}, 1 point of 16 or about 6 percent, which is under the tenth,
    // so the shipped list is used whole. Zoom 9 keeps 5 of 16 and gets a list of its own.
    const MapPolygon closest = layers.landForZoom(10).front();
    EXPECT_TRUE(closest.points.isSharedWith(shipped));
    const MapPolygon coarser = layers.landForZoom(9).front();
    EXPECT_FALSE(coarser.points.isSharedWith(shipped));
    EXPECT_EQ(coarser.points.size(), 5);
}

TEST(StaticLayers, DropsWhatSimplifiesAwayAndNeverDrawsOnePointLines) {
    AssetFolder assets;
    // The middle point lies 0.01 off the line between the others: inside the zoom 3 tolerance of
    // 0.140625, outside the zoom 10 one of about 0.0011. tinyHole is just as deep, so it goes and
    // stays at the same zooms.
    const json sliver = json::array({{0, 0}, {5, 0.01}, {10, 0}});
    const json tinyHole = json::array({{2, 2}, {2.01, 2.01}, {2.02, 2}});
    json withHole = bumpedSquare(1);
    withHole.push_back(tinyHole);
    assets.write("SEKAI.geo.json",
                 collection({lineFeature({{"name", "sliver"}}, json::array({sliver}), "Polygon"),
                             lineFeature({{"name", "holed"}}, withHole, "Polygon")}));
    StaticLayers layers(assets.path());
    ASSERT_TRUE(finish(layers.ensureLoaded()));

    const QList<MapPolygon> coarse = layers.landForZoom(3);
    ASSERT_EQ(coarse.size(), 1);  // the sliver's ring keeps 2 points
    EXPECT_EQ(coarse[0].hitValue.toString(), QStringLiteral("holed"));
    EXPECT_TRUE(coarse[0].holes.isEmpty());
    const QList<MapPolygon> fine = layers.landForZoom(10);
    ASSERT_EQ(fine.size(), 2);
    EXPECT_EQ(fine[1].holes.size(), 1);

    const QList<MapPolyline> faults = layers.faultsForZoom(3);
    ASSERT_EQ(faults.size(), 2);  // F1 and the second line of F2
    EXPECT_EQ(faults[1].hitValue.toString(), QStringLiteral("F2"));
    EXPECT_EQ(faults[0].color, QColor(0x8D, 0x6F, 0x64));
    EXPECT_EQ(faults[0].strokeWidth, 0.8);
    EXPECT_EQ(faults[0].cap, Qt::RoundCap);
    EXPECT_EQ(faults[0].join, Qt::RoundJoin);
    // The single-point line of F2 is already missing from the loaded lines, not just from the list
    // for a zoom, and F2 keeps its name through its other line.
    EXPECT_EQ(layers.faultLines().size(), 2);
    EXPECT_EQ(layers.faultNames(), (QStringList{QStringLiteral("F1"), QStringLiteral("F2")}));
    EXPECT_EQ(layers.boundariesForZoom(4).size(), 1);
}

TEST(StaticLayers, SegmentsByKeyAndTideStationsWithNumbers) {
    AssetFolder assets;
    StaticLayers layers(assets.path());
    ASSERT_TRUE(finish(layers.ensureLoaded()));

    const QList<TsunamiSegment>& japan = layers.japaneseSegments();
    ASSERT_EQ(japan.size(), 2);
    EXPECT_EQ(japan[0].key(), QStringLiteral("100|北海道|Hokkaido"));
    EXPECT_EQ(japan[0].lines.size(), 3);  // one line, then two more of the same key
    EXPECT_EQ(japan[0].lines[2].front(), (LatLng{43, 145}));
    EXPECT_EQ(japan[1].enName, QStringLiteral("Tokyo Bay"));
    ASSERT_EQ(layers.chineseSegments().size(), 1);
    EXPECT_EQ(layers.chineseSegments()[0].key(), QStringLiteral("CN01|厦门|Xiamen"));

    const QHash<QString, LatLng>& stations = layers.tideStations();
    EXPECT_EQ(stations.size(), 2);
    EXPECT_EQ(stations.value(QStringLiteral("石巻市鮎川")), (LatLng{38.3, 141.5}));
    EXPECT_FALSE(stations.contains(QStringLiteral("text")));
}

// Breaks two loaders in different ways, with a missing file and with a JSON array where an object
// with aliases is needed. The load still finishes and loaded() turns true; the failures show as
// empty lists and warnings.
TEST(StaticLayers, AFailedLoaderLeavesTheOthers) {
    AssetFolder assets;
    assets.remove("SEKAI.geo.json");
    assets.write("jma_tide_stations.json", json::array({1, 2}));
    StaticLayers layers(assets.path());
    testing::LogCapture log;
    ASSERT_TRUE(finish(layers.ensureLoaded()));
    EXPECT_TRUE(layers.loaded());
    EXPECT_TRUE(layers.landForZoom(5).isEmpty());
    EXPECT_TRUE(layers.tideStations().isEmpty());
    EXPECT_EQ(layers.japaneseSegments().size(), 2);
    EXPECT_EQ(layers.faultsForZoom(5).size(), 2);
    ASSERT_EQ(log.warnings().size(), 2);
    EXPECT_TRUE(log.warnings()[0].startsWith(QStringLiteral("land load failed: ")));
    EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("SEKAI.geo.json")));
    EXPECT_TRUE(log.warnings()[1].startsWith(QStringLiteral("JMA tide stations load failed: ")));
}

TEST(StaticLayers, AdminRegionsPerPartWithTheirIdsAndRadius) {
    AssetFolder assets;
    StaticLayers layers(assets.path());
    QSignalSpy changed(&layers, &StaticLayers::changed);
    ASSERT_TRUE(finish(layers.ensureAdminLoaded()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(layers.loaded());  // the main load is a load of its own

    const QList<AdminRegion>& regions = layers.adminRegions();
    // Three parts of the first feature plus one each for the next two; the sliver and the feature
    // with an empty name add nothing.
    ASSERT_EQ(regions.size(), 5);
    for (int i = 0; i < 3; ++i) {
        // regionId wins over the code 999 on the same feature. The next two regions fall back
        // first to the code, then to the name.
        EXPECT_EQ(regions[i].id, QStringLiteral("301"));
        EXPECT_EQ(regions[i].name, QStringLiteral("三分"));
    }
    EXPECT_EQ(regions[3].id, QStringLiteral("420"));
    EXPECT_EQ(regions[4].id, QStringLiteral("名前だけ"));
    // This is the middle of the bounding box, not the mean of the corners, whose latitude would be
    // (34 + 34 + 35) / 3, about 34.33.
    EXPECT_EQ(regions[0].center, (LatLng{34.5, 135.5}));
    // Kept as a whole number of kilometres before halving, so the radius is a multiple of 0.5. The
    // two points are opposite corners of the part's box.
    const qint64 diagonal = wgs84_geodesic::distanceKm({34, 135}, {35, 136});
    EXPECT_EQ(regions[0].radiusKm, double(diagonal) / 2);
    EXPECT_EQ(regions[0].rings.front().size(), 3);
}

TEST(StaticLayers, AdminRegionsFallBackToTheOlderFile) {
    AssetFolder assets;
    assets.remove("eew_admin_regions.geojson");
    assets.write("neweewgeo.json", AssetFolder::adminRegions("unused"));
    StaticLayers layers(assets.path());
    ASSERT_TRUE(finish(layers.ensureAdminLoaded()));
    ASSERT_EQ(layers.adminRegions().size(), 5);
    EXPECT_EQ(layers.adminRegions()[0].id, QStringLiteral("999"));  // no regionId: the code

    // With neither file present the load still finishes, but it emits no changed signal and logs
    // one warning for the pair.
    AssetFolder empty;
    empty.remove("eew_admin_regions.geojson");
    StaticLayers failing(empty.path());
    QSignalSpy changed(&failing, &StaticLayers::changed);
    testing::LogCapture log;
    ASSERT_TRUE(finish(failing.ensureAdminLoaded()));
    EXPECT_TRUE(failing.adminRegions().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings()[0].startsWith(QStringLiteral("admin regions load failed: ")));
}

// Checks the real files for gaps in the data. Three of the counts are lower bounds, so those
// assets may grow, while the Chinese segments have to number exactly 35.
TEST(StaticLayers, ShippedAssets) {
    StaticLayers layers(asset_paths::assetsDir());
    testing::LogCapture log;
    ASSERT_TRUE(finish(layers.ensureLoaded()));
    ASSERT_TRUE(finish(layers.ensureAdminLoaded()));
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();

    EXPECT_GE(layers.japaneseSegments().size(), 66);
    for (const TsunamiSegment& segment : layers.japaneseSegments()) {
        EXPECT_FALSE(segment.enName.isEmpty()) << segment.name.toStdString();
    }
    EXPECT_GE(layers.tideStations().size(), 60);
    EXPECT_GE(layers.adminRegions().size(), 180);
    for (const AdminRegion& region : layers.adminRegions()) {
        EXPECT_GT(region.radiusKm, 0) << region.name.toStdString();
        EXPECT_NE(region.center, LatLng{}) << region.name.toStdString();
    }
    EXPECT_TRUE(layers.landNames().contains(QStringLiteral("日本")));
    ASSERT_EQ(layers.chineseSegments().size(), 35);
    for (const TsunamiSegment& segment : layers.chineseSegments()) {
        SCOPED_TRACE(segment.name.toStdString());
        // front() on an empty list is undefined, so this check has to stop the test first.
        ASSERT_FALSE(segment.lines.isEmpty());
        EXPECT_GE(segment.lines.front().size(), 2);
    }
    EXPECT_FALSE(layers.boundariesForZoom(3).isEmpty());
}

}  // namespace
}  // namespace varnek
