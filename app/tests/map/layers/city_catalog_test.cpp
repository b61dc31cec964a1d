/*
 * Checks the city list from JSON text to lookup: which rows the parser keeps, skips or rejects,
 * how cities are grouped by tier, and which city is nearest to a point. Most tests parse a small
 * literal and compare names or entries; one loads the shipped asset and checks a few well-known
 * places. The provider tests at the end write a file, let the loader read it through a scope and
 * wait until it has loaded or failed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "config/asset_paths.h"
#include "geo_names/wgs84_geodesic.h"
#include "io/format_error.h"
#include "map/layers/cities/city_catalog.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "map/layers/cities/city_layers.h"
#include "reactive/provider_scope.h"
#include "support/eventually.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

// Reduces a list to its names, so a failed comparison prints the order that was found.
QStringList namesOf(const QList<CityEntry>& cities) {
    QStringList names;
    for (const CityEntry& city : cities) {
        names.append(city.name);
    }
    return names;
}

CityCatalog parsed(const char* json) {
    return CityCatalog::parse(QByteArrayView(json));
}

// A row is name, latitude, longitude, tier and a fifth number. The other top-level key is ignored.
TEST(CityCatalog, RowsFollowTheCellRules) {
    const CityCatalog catalog = parsed(R"({"countries": [1], "cities": [
        ["  Tokyo ", 35.68, 139.77, 0, 37000000],
        ["Nulltier", 35, 139, null, 0],
        ["Short", 35, 139, 1],
        ["   ", 35, 139, 1, 0],
        [null, 35, 139, 1, 0],
        "not a row",
        {"name": "object row"},
        ["NoLat", null, 139, 1, 0],
        ["NoLon", 35, null, 1, 0],
        [42, 1.5, 2.5, 1.9, null, "extra", {"any": 1}],
        ["Negative", 1, 2, -1.7, 0]
    ]})");
    // Four of the eleven rows remain. Rows with fewer than five cells, a blank or null name, a
    // null coordinate or no array at all are skipped without an error, while names are trimmed and
    // the number 42 becomes text.
    ASSERT_EQ(namesOf(catalog.cities()), (QStringList{"Tokyo", "Nulltier", "42", "Negative"}));
    EXPECT_EQ(catalog.cities()[0], (CityEntry{"Tokyo", 35.68, 139.77, 0}));
    EXPECT_EQ(catalog.cities()[1].tier, 2);                          // null tier
    EXPECT_EQ(catalog.cities()[2], (CityEntry{"42", 1.5, 2.5, 1}));  // fraction cut
    EXPECT_EQ(catalog.cities()[3].tier, -1);                         // towards zero, kept
}

// A null cell merely skips its row or takes a default, but a value of the wrong type in one of the
// four number cells throws. Good rows before it are lost too, as the first case shows with A. The
// last case is text cut short, which is not valid JSON.
TEST(CityCatalog, ANonNumericCellFailsTheWholeFile) {
    for (const char* json : {
             R"({"cities": [["A", 1, 2, 0, 0], ["B", "35", 139, 0, 0]]})",
             R"({"cities": [["B", 35, "139", 0, 0]]})",
             R"({"cities": [["B", 35, 139, "0", 0]]})",
             R"({"cities": [["B", 35, 139, 0, true]]})",
             // Checked before the name: an unnamed row does not hide a broken file.
             R"({"cities": [["", 35, 139, 0, [1]]]})",
             R"({"cities": [["A", 1, 2, 0, 0]])",
         }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(parsed(json), FormatError);
    }
    // A broken cell beyond the fifth is not read, nor a row too short to count.
    EXPECT_EQ(parsed(R"({"cities": [["A", 1, 2, 0, 0, "x"], ["B", "1", 2, 0]]})").cities().size(),
              1);
}

// The line runs between text that cannot be parsed, which throws, and valid JSON of another shape,
// which gives an empty catalogue.
TEST(CityCatalog, AnythingButAnObjectIsAnEmptyCatalogue) {
    for (const char* json : {R"([["A", 1, 2, 0, 0]])", "42", "null", R"({"towns": []})",
                             R"({"cities": {"A": [1, 2]}})"}) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(parsed(json).isEmpty());
    }
}

TEST(CityCatalog, TierOrderGroupsTiersAndKeepsFileOrderWithin) {
    const CityCatalog catalog = parsed(R"({"cities": [
        ["a2", 0, 0, 2, 0], ["b1", 0, 0, 1, 0], ["c0", 0, 0, 0, 0], ["d7", 0, 0, 7, 0],
        ["e-3", 0, 0, -3, 0], ["f1", 0, 0, 1, 0], ["g", 0, 0, null, 0], ["h0", 0, 0, 0, 0]
    ]})");
    EXPECT_EQ(namesOf(catalog.cities()),
              (QStringList{"a2", "b1", "c0", "d7", "e-3", "f1", "g", "h0"}));
    // There are three groups: tier 0 and below, tier 1, then 2 and above. That is why e-3 stays
    // behind c0 and d7 stays before g, whose null tier counts as 2: within a group the tier value
    // no longer matters.
    EXPECT_EQ(namesOf(catalog.byTier()),
              (QStringList{"c0", "e-3", "h0", "b1", "f1", "a2", "d7", "g"}));
}

// A point `km` kilometres due east of the city, plus the fraction below rounding.
LatLng eastOf(const CityEntry& city, double km) {
    // The offset takes metres and a bearing clockwise from north, so 90 is east and the 270 used
    // further down is west.
    return wgs84_geodesic::offset({city.latitude, city.longitude}, km * 1000.0, 90.0);
}

TEST(NearestCity, WinsByRoundedGeodesicWithin150Km) {
    const CityCatalog catalog = parsed(R"({"cities": [
        ["Far", 10, 10, 0, 0], ["Near", 35, 139, 1, 0], ["Nearer", 35, 139.5, 2, 0]
    ]})");
    const CityEntry near = catalog.cities()[1];
    const CityEntry nearer = catalog.cities()[2];
    // 0.05 degrees of longitude separate this point from Nearer and 0.45 from Near. In the next
    // check it is 0.3 against 0.2, so the other one wins.
    EXPECT_EQ(city_layers::nearestCity(catalog, {35.1, 139.45}), nearer);
    EXPECT_EQ(city_layers::nearestCity(catalog, {35.0, 139.2}), near);

    // West of Near, away from Nearer: the limit applies after rounding.
    const LatLng westBy150_4 = wgs84_geodesic::offset({35, 139}, 150'400.0, 270.0);
    // 150.4 km rounds to 150 and is accepted, 150.6 km rounds to 151 and is not. Nearer lies half
    // a degree further east and cannot step in.
    const LatLng westBy150_6 = wgs84_geodesic::offset({35, 139}, 150'600.0, 270.0);
    EXPECT_EQ(city_layers::nearestCity(catalog, westBy150_4), near);
    EXPECT_FALSE(city_layers::nearestCity(catalog, westBy150_6));

    // An empty catalogue and a point with nothing in reach both give no city rather than an error.
    EXPECT_FALSE(city_layers::nearestCity(CityCatalog(), {35, 139}));
    EXPECT_FALSE(city_layers::nearestCity(catalog, {-40, -150}));
}

TEST(NearestCity, TheFirstOfEqualDistancesWinsAndImpossiblePlacesNeverDo) {
    // Twins at the same spot, then one off the globe that the geodesic cannot measure.
    const CityCatalog catalog = parsed(R"({"cities": [
        ["Off", 95, 139, 0, 0], ["First", 35, 139, 2, 0], ["Second", 35, 139, 0, 0]
    ]})");
    // First has tier 2 and Second tier 0 at the same spot, so the position in the file decides and
    // the tier has no say.
    EXPECT_EQ(city_layers::nearestCity(catalog, eastOf(catalog.cities()[1], 20))->name, "First");
    // Off, at latitude 95, must not be returned even for a point close to the pole. The check
    // after it puts the queried point itself off the globe.
    EXPECT_EQ(city_layers::nearestCity(catalog, {89.5, 139}), std::nullopt);
    EXPECT_EQ(city_layers::nearestCity(catalog, {91, 139}), std::nullopt);
}

TEST(CityCatalogAsset, ShipsTheCapitalsAndNamesTokyo) {
    const CityCatalog catalog =
        city_layers::loadCityCatalog(asset_paths::assetPath(QStringLiteral("data/cities.json")));
    // A lower bound on the count catches a parser that quietly skips good rows, and it guards the
    // lookups below against an empty list.
    ASSERT_GT(catalog.cities().size(), 5000);
    for (const char* capital : {"东京", "北京", "首尔", "台北"}) {
        SCOPED_TRACE(capital);
        // Asset names are compared as UTF-8 text; the capitals must all be in tier 0, the group
        // placed first.
        const auto found = std::find_if(catalog.cities().begin(), catalog.cities().end(),
                                        [&](const CityEntry& c) { return c.name == capital; });
        ASSERT_NE(found, catalog.cities().end());
        EXPECT_EQ(found->tier, 0);
    }
    const std::optional<CityEntry> tokyo = city_layers::nearestCity(catalog, {35.68, 139.77});
    ASSERT_TRUE(tokyo);
    EXPECT_EQ(tokyo->name, QStringLiteral("东京"));
    // The name alone could belong to a wrongly placed entry, so the distance is checked as well.
    EXPECT_LE(wgs84_geodesic::distanceKm({35.68, 139.77}, {tokyo->latitude, tokyo->longitude}), 10);
    // A point in the open Pacific with no listed city within the 150 km limit.
    EXPECT_FALSE(city_layers::nearestCity(catalog, {0.0, -160.0}));
}

// Runs the real loader on a temporary file in place of the shipped asset.
class CityCatalogProviderTest : public ::testing::Test {
protected:
    // A scope whose catalogue comes from `contents`, waited for until it loaded or failed.
    const AsyncValue<CityCatalog>& load(const QByteArray& contents) {
        const QString path = dir.filePath(QStringLiteral("cities.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closed before the provider is first read, because buffered bytes might not have reached
        // the disk when the loader opens the file.
        file.close();
        scope.overrideWith(cityCatalogProvider, [path](ProviderScope&) {
            return std::make_unique<CityCatalogLoader>(path);
        });
        // The first watch builds the loader, and it must report loading at once instead of
        // blocking until the file is read.
        EXPECT_TRUE(scope.watch(cityCatalogProvider)->isLoading());
        EXPECT_TRUE(
            testing::eventually([this] { return !scope.watch(cityCatalogProvider)->isLoading(); }));
        // The reference points into state held by the scope, so it is good for as long as the
        // fixture lives.
        return *scope.watch(cityCatalogProvider);
    }

    // Declared before the scope and therefore destroyed after it, so the loader is gone before its
    // file is removed.
    QTemporaryDir dir;
    ProviderScope scope;
};

TEST_F(CityCatalogProviderTest, HoldsTheParsedCatalogue) {
    // The capture starts before the load, otherwise a warning written on the way would be missed.
    testing::LogCapture log;
    const AsyncValue<CityCatalog>& loaded = load(R"({"cities": [["A", 1, 2, 0, 0]]})");
    ASSERT_TRUE(loaded.value);
    EXPECT_EQ(loaded.value->cities(), (QList<CityEntry>{{"A", 1, 2, 0}}));
    EXPECT_TRUE(log.warnings().isEmpty());
}

TEST_F(CityCatalogProviderTest, AStringLatitudeLeavesNoValueAndOneLogLine) {
    testing::LogCapture log;
    // The null tier in row B is allowed; it is the quoted latitude that fails the file, and row A
    // does not save it.
    const AsyncValue<CityCatalog>& loaded =
        load(R"({"cities": [["A", 1, 2, 0, 0], ["B", "35", 139, null, 0]]})");
    EXPECT_FALSE(loaded.value);
    ASSERT_TRUE(loaded.error);
    // Exactly one line: a failed load is reported once, not once per row or per watcher.
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("cities load failed:")));
}

}  // namespace
}  // namespace varnek
