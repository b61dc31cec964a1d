/*
 * Pins down the value logic for shakemap data: turning raw numbers into intensity classes and
 * display units, reading enum names and alert words, and parsing a product's text properties into
 * typed values. Missing or unusable input gives an empty optional from the parsers, but class 1 or
 * NaN from the numeric conversions. The tests share no state, and table rows carry a trace that
 * names the failing one.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "products/shakemap.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

// Rounds to the nearest class with halves going up, then clamps to 1 to 10: 1.5 gives 2, 6.5 gives
// 7, 11.2 gives 10. NaN falls to 1 and the infinities to the ends of the range, inputs a bare cast
// to int could not handle.
TEST(Shakemap, MmiClassAndRomanNumeral) {
    struct Case {
        double mmi;
        int mmiClass;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {std::nan(""), 1}, {0.4, 1},   {-5.0, 1}, {1.5, 2},  {2.49, 2},
        {6.5, 7},          {11.2, 10}, {inf, 10}, {-inf, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mmi);
        EXPECT_EQ(shakemap::mmiClass(c.mmi), c.mmiClass);
    }
    EXPECT_EQ(shakemap::mmiRoman(0), u"I");
    EXPECT_EQ(shakemap::mmiRoman(4), u"IV");
    EXPECT_EQ(shakemap::mmiRoman(8), u"VIII");
    EXPECT_EQ(shakemap::mmiRoman(14), u"X");

    ShakemapEvent event;
    // An event without an intensity has no class at all, which is kept apart from class 1.
    EXPECT_EQ(event.maxMmiClass(), std::nullopt);
    event.mmi = 7.6;
    EXPECT_EQ(event.maxMmiClass(), 8);
}

// Grid values other than mmi are natural logarithms. Velocity comes back through exp alone, while
// pga, psa10 and psa30 are also multiplied by 100 to read as a percentage of g: psa30 at 0.0 gives
// e^0 × 100 = 100.
TEST(Shakemap, ToDisplayUnits) {
    struct Case {
        ShakemapMetric metric;
        double grid;
        double display;
    };
    const Case cases[] = {
        {ShakemapMetric::mmi, 6.3, 6.3},
        {ShakemapMetric::pgv, std::log(5.0), 5.0},
        {ShakemapMetric::pga, -2.302585, 10.0},  // ln 0.1 g
        {ShakemapMetric::psa10, std::log(0.5), 50.0},
        {ShakemapMetric::psa30, 0.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumText(c.metric).toStdString());
        // The pga input is ln 0.1 cut to six decimals, so the result misses 10 by about a
        // millionth and an exact comparison would fail.
        EXPECT_NEAR(toDisplay(c.metric, c.grid), c.display, 1e-5);
    }
    for (ShakemapMetric metric : enumValues<ShakemapMetric>()) {
        EXPECT_TRUE(std::isnan(toDisplay(metric, std::nan(""))));
    }
}

TEST(Shakemap, EnumerationKeysLabelsAndNames) {
    EXPECT_EQ(key(ShakemapMetric::psa03), u"psa0p3");
    EXPECT_EQ(label(ShakemapMetric::psa30), u"PSA 3.0s");
    EXPECT_EQ(key(ShakemapRes::medium), u"medium");
    EXPECT_EQ(key(ShakemapRes::high), u"high");
    EXPECT_EQ(enumText(ShakemapMetric::pgv), u"ShakemapMetric.pgv");
    EXPECT_EQ(enumFromName<ShakemapMetric>(u"psa06"), ShakemapMetric::psa06);
    // Lookup by enumerator name matches case exactly, whereas the alert parser below accepts
    // Orange with a capital.
    EXPECT_EQ(enumFromName<ShakemapMetric>(u"PGV"), std::nullopt);
    EXPECT_EQ(enumValues<ShakemapMetric>().size(), 7U);

    EXPECT_EQ(parseShakemapAlert(QStringLiteral("Orange")), ShakemapAlert::orange);
    EXPECT_EQ(parseShakemapAlert(QStringLiteral("red")), ShakemapAlert::red);
    EXPECT_EQ(parseShakemapAlert(QStringLiteral("pending")), std::nullopt);
    EXPECT_EQ(parseShakemapAlert(QString()), std::nullopt);
}

ShakemapProduct productWith(std::initializer_list<std::pair<const char*, const char*>> props) {
    ShakemapProduct product;
    for (const auto& [key, value] : props) {
        product.properties.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return product;
}

TEST(Shakemap, ProductPropertiesAndBounds) {
    const ShakemapProduct product = productWith({
        {"minimum-longitude", " 135.5 "},
        {"minimum-latitude", "33.25"},
        {"maximum-longitude", "1.385e2"},
        {"maximum-latitude", "36"},
        {"shakemap-code-version", "4.1.3"},
        {"map-status", "RELEASED"},
        {"version", "7"},
        {"gmice", "WGRW12"},
        {"process-timestamp", "2024-01-01T08:05:30.5Z"},
    });
    // The order is west, south, east, north. Blanks around 135.5 are tolerated and 1.385e2 is read
    // as 138.5.
    EXPECT_EQ(product.bounds(), (ShakemapBounds{135.5, 33.25, 138.5, 36.0}));
    EXPECT_EQ(product.codeVersion(), QStringLiteral("4.1.3"));
    EXPECT_EQ(product.mapStatus(), QStringLiteral("RELEASED"));
    EXPECT_EQ(product.version(), QStringLiteral("7"));
    EXPECT_EQ(product.gmice(), QStringLiteral("WGRW12"));
    EXPECT_EQ(product.prop(QStringLiteral("missing")), std::nullopt);
    // 08:05:30.5 UTC is 1704096330 s after the epoch plus half a second, so the fraction has to
    // survive as 500 ms.
    EXPECT_EQ(product.processTime(),
              QDateTime::fromMSecsSinceEpoch(1'704'096'330'500, QTimeZone::utc()));

    EXPECT_EQ(productWith({}).processTime(), std::nullopt);
    EXPECT_EQ(productWith({{"process-timestamp", "yesterday"}}).processTime(), std::nullopt);

    // One unusable edge voids the whole box rather than leaving a default in its place. Non-finite
    // input is refused along with plain words, and so is 1e400, which exceeds the range of a
    // double.
    for (const char* bad : {"NaN", "null", "", " ", "abc", "inf", "1e400"}) {
        SCOPED_TRACE(bad);
        ShakemapProduct broken = product;
        broken.properties.insert(QStringLiteral("maximum-latitude"), QString::fromUtf8(bad));
        EXPECT_EQ(broken.bounds(), std::nullopt);
    }
    ShakemapProduct missing = product;
    missing.properties.remove(QStringLiteral("minimum-longitude"));
    EXPECT_EQ(missing.bounds(), std::nullopt);
}

TEST(Shakemap, StationTitleAndEventPlace) {
    ShakemapStation station;
    station.id = QStringLiteral("NC.ABC");
    EXPECT_EQ(station.title(), u"NC.ABC");
    station.name = QStringLiteral("   ");
    EXPECT_EQ(station.title(), u"NC.ABC");
    station.name = QStringLiteral("  Berkeley ");
    EXPECT_EQ(station.title(), u"Berkeley");

    ShakemapEvent event;
    event.place = QStringLiteral("10 km S of Town");
    OverseasGazetteer gazetteer{QString()};
    EpicenterRegions regions{QString(), gazetteer};
    EXPECT_EQ(event.placeName(regions), event.place);
    // The default magnitude is NaN, which is unequal even to itself, hence isnan instead of an
    // equality check.
    EXPECT_TRUE(std::isnan(event.magnitude));
}

TEST(Shakemap, RuptureHasPolygonsExactlyWhenItHoldsOne) {
    ShakemapRupture rupture;
    EXPECT_FALSE(rupture.hasPolygons());
    rupture.polygons.append({{35.0, 139.0}, {35.1, 139.2}, {35.0, 139.3}});
    EXPECT_TRUE(rupture.hasPolygons());
}

}  // namespace
}  // namespace varnek
