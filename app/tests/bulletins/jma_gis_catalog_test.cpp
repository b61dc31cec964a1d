/*
 * Checks how GeoJSON features become map areas, and how a catalogue loads and keeps them. The
 * first two tests hand JSON built in memory straight to areasOf, with no file involved. The load
 * tests put a gzipped collection in a temporary folder, at the path the catalogue will look for,
 * and wait on the futures that load returns. The last test runs the same load over the shipped
 * assets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "config/asset_paths.h"
#include "services/bulletins/jma/jma_gis_catalog.h"
#include "support/servers/dmdata_standin.h"

namespace varnek {
namespace {

using nlohmann::json;

// GeoJSON puts longitude before latitude, and the nesting must suit the type: a list of rings for
// a Polygon, a list of such lists for a MultiPolygon.
json feature(json properties, const char* type, json coordinates) {
    return {{"type", "Feature"},
            {"properties", std::move(properties)},
            {"geometry", {{"type", type}, {"coordinates", std::move(coordinates)}}}};
}

// One ring of four points, left open: the first point is not repeated at the end.
const json kSquare = json::array({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});

// Runs the event loop while it waits. A failed load counts as finished too; its exception comes
// out at result().
bool waitFor(const QFuture<QList<JmaGisArea>>& load) {
    return QTest::qWaitFor([&] { return load.isFinished(); }, 30'000);
}

TEST(JmaGisCatalogTest, ReadsCodesNamesAndGeometryByTheirRules) {
    const json root = {
        {"type", "FeatureCollection"},
        {"features",
         json::array({
             feature({{"code", 101}, {"name", " 石狩地方北部 "}}, "Polygon", kSquare),
             feature({{"code", "   "}, {"name", "blank"}}, "Polygon", kSquare),
             feature({{"code", "102"}}, "Polygon", kSquare),
             // Two-point outer ring: skipped; the second polygon has a two-point hole.
             feature(
                 {{"code", "103"}, {"name", "multi"}}, "MultiPolygon",
                 json::array({json::array({{{0, 0}, {1, 1}}}),
                              json::array({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {2, 2}}})})),
             // A text pair is skipped, a height ignored.
             feature({{"code", "104"}, {"name", "mixed"}}, "Polygon",
                     json::array({{{"140", "35"}, {140, 35, 12.5}, {141, 35}, {141, 36}}})),
             feature({{"code", "105"}, {"name", "lines"}}, "LineString",
                     json::array({{140, 35}, {141, 36}})),
             feature({{"code", "106"}, {"name", "point"}}, "Point", json::array({140, 35})),
             json{{"type", "Feature"}, {"properties", {{"code", "107"}, {"name", "no geometry"}}}},
             json("not a feature"),
         })}};
    // Nine features give four areas. Dropped are the blank code, the one without a name, the
    // Point, the one without a geometry and the bare string.
    const QList<JmaGisArea> areas = JmaGisCatalog::areasOf(root);
    ASSERT_EQ(areas.size(), 4);

    // The code is the number 101 in the JSON and reads as text; the name loses its outer spaces.
    EXPECT_EQ(areas[0].code, QStringLiteral("101"));
    EXPECT_EQ(areas[0].name, QStringLiteral("石狩地方北部"));
    ASSERT_EQ(areas[0].polygons.size(), 1);
    EXPECT_EQ(areas[0].polygons[0].outer.front(), (LatLng{0, 0}));
    // The second position is {1, 0} in the JSON, longitude 1 and latitude 0, and so becomes
    // LatLng{0, 1}.
    EXPECT_EQ(areas[0].polygons[0].outer[1], (LatLng{0, 1}));

    EXPECT_EQ(areas[1].code, QStringLiteral("103"));
    ASSERT_EQ(areas[1].polygons.size(), 1);
    EXPECT_EQ(areas[1].polygons[0].outer.size(), 4);
    // A hole that is too short is dropped alone; its polygon stays.
    EXPECT_TRUE(areas[1].polygons[0].holes.isEmpty());

    EXPECT_EQ(areas[2].code, QStringLiteral("104"));
    EXPECT_EQ(areas[2].polygons[0].outer, (QList<LatLng>{{35, 140}, {35, 141}, {36, 141}}));

    EXPECT_EQ(areas[3].code, QStringLiteral("105"));
    // A LineString keeps its area, without polygons, whereas the Point loses the whole area.
    EXPECT_TRUE(areas[3].polygons.isEmpty());
}

TEST(JmaGisCatalogTest, WrongKindsFailTheCollection) {
    const json valid = feature({{"code", "1"}, {"name", "a"}}, "Polygon", kSquare);
    // Each bad copy differs from the valid feature in one place, so that place must be what
    // throws.
    json badProperties = valid;
    badProperties["properties"] = "text";
    json badGeometry = valid;
    badGeometry["geometry"] = json::array();
    json badCoordinates = valid;
    badCoordinates["geometry"]["coordinates"] = 3;
    for (const json& root :
         {json::array(), json{{"features", "none"}}, json{{"features", {badProperties}}},
          json{{"features", {badGeometry}}}, json{{"features", {badCoordinates}}}}) {
        EXPECT_ANY_THROW(JmaGisCatalog::areasOf(root)) << root.dump();
    }
    // A missing "features" member means no areas; one that is present but no list throws.
    EXPECT_TRUE(JmaGisCatalog::areasOf(json::object()).isEmpty());
}

// Each test gets a new fixture object and so an empty folder of its own.
class JmaGisCatalogLoadTest : public ::testing::Test {
protected:
    JmaGisCatalogLoadTest() { QDir(dir.path()).mkpath(QStringLiteral("Resource")); }

    QString assetPath() const {
        return dir.filePath(QStringLiteral("Resource/") +
                            jma_gis_catalog::assetFileName(JmaGisLayer::forecastLocal));
    }
    // A failed ASSERT leaves only this helper; the calling test goes on. The file is flushed and
    // closed when it goes out of scope.
    void writeAsset(const QByteArray& bytes) const {
        QFile file(assetPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(JmaGisCatalogLoadTest, EveryCallerSharesTheOneLoad) {
    writeAsset(testing::gzipBytes(QByteArray::fromStdString(
        json{{"features", {feature({{"code", "1"}, {"name", "a"}}, "Polygon", kSquare)}}}.dump())));
    JmaGisCatalog catalog(dir.path());
    const QFuture<QList<JmaGisArea>> first = catalog.load(JmaGisLayer::forecastLocal);
    // Asked for before the first load is awaited, so it may meet a load still running.
    const QFuture<QList<JmaGisArea>> second = catalog.load(JmaGisLayer::forecastLocal);
    ASSERT_TRUE(waitFor(first));
    ASSERT_TRUE(waitFor(second));
    ASSERT_EQ(first.result().size(), 1);
    // With the file gone, a later answer can only come from what the catalogue kept.
    ASSERT_TRUE(QFile::remove(assetPath()));
    const QFuture<QList<JmaGisArea>> later = catalog.load(JmaGisLayer::forecastLocal);
    ASSERT_TRUE(waitFor(later));
    EXPECT_EQ(later.result().front().code, QStringLiteral("1"));
}

TEST_F(JmaGisCatalogLoadTest, AFailedLoadStaysFailedWithoutReadingAgain) {
    // The empty entry stands for a missing file: nothing is written for it.
    for (const QByteArray& broken : {QByteArray(), QByteArray("not gzip at all")}) {
        // The failure is kept by the catalogue, so each round needs a new one.
        JmaGisCatalog catalog(dir.path());
        if (!broken.isEmpty()) {
            writeAsset(broken);
        }
        const QFuture<QList<JmaGisArea>> first = catalog.load(JmaGisLayer::forecastLocal);
        ASSERT_TRUE(waitFor(first));
        EXPECT_ANY_THROW(first.result());
        // A good asset now would load, were it read again.
        writeAsset(testing::gzipBytes(QByteArray::fromStdString(
            json{{"features", {feature({{"code", "1"}, {"name", "a"}}, "Polygon", kSquare)}}}
                .dump())));
        const QFuture<QList<JmaGisArea>> second = catalog.load(JmaGisLayer::forecastLocal);
        ASSERT_TRUE(waitFor(second));
        EXPECT_ANY_THROW(second.result());
        // Leaves no asset behind, which the missing-file round depends on.
        ASSERT_TRUE(QFile::remove(assetPath()));
    }
}

TEST(JmaGisCatalogAssetTest, TheShippedAreasHoldMiyagisLocalAreas) {
    JmaGisCatalog catalog(asset_paths::assetsDir());
    const QFuture<QList<JmaGisArea>> load = catalog.load(JmaGisLayer::forecastLocal);
    ASSERT_TRUE(waitFor(load));
    const QList<JmaGisArea> areas = load.result();
    EXPECT_GT(areas.size(), 150);
    QStringList miyagi;
    for (const JmaGisArea& area : areas) {
        if (area.code == QStringLiteral("220") || area.code == QStringLiteral("221")) {
            miyagi.append(area.name);
            EXPECT_FALSE(area.polygons.isEmpty());
        }
    }
    // Comparing whole lists also demands that each name occurs once and that the northern area
    // comes first.
    EXPECT_EQ(miyagi, (QStringList{QStringLiteral("宮城県北部"), QStringLiteral("宮城県南部")}));
}

}  // namespace
}  // namespace varnek
