/*
 * Checks how NoaaTsunamiGeo turns its two GeoJSON collections into lookups: zones by code,
 * countries by the words of a free text. Each test writes small collections, constructs the geo on
 * that folder and loads it before relying on results, since a lookup made earlier finds nothing.
 * The last test leaves one collection out to show that the other still loads.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "map/layers/bulletins/noaa_tsunami_geo.h"
#include "noaa_geo_assets.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::NoaaGeoAssets;

const json kLine = json::array({{140, 35}, {141, 36}});

TEST(NoaaTsunamiGeoTest, ZonesByCodeTheLaterOfTwoWins) {
    NoaaGeoAssets assets;
    // Of these four features one zone remains: the second AKZ145 replaces the first, the one
    // without a code has no key, and the Point is not a line.
    assets.writeZones(
        json::array({NoaaGeoAssets::line({{"code", "AKZ145"}, {"name", "first"}}, kLine),
                     NoaaGeoAssets::line({{"code", "AKZ145"}, {"name", "later"}}, kLine),
                     NoaaGeoAssets::line({{"name", "no code"}}, kLine),
                     json{{"type", "Feature"},
                          {"properties", {{"code", "AKZ146"}}},
                          {"geometry", {{"type", "Point"}, {"coordinates", {140, 35}}}}}}));
    assets.writeCountries(json::array());
    NoaaTsunamiGeo geo(assets.path());
    EXPECT_EQ(geo.zoneName(QStringLiteral("AKZ145")), QString());
    ASSERT_TRUE(NoaaGeoAssets::load(geo));
    EXPECT_EQ(geo.zoneName(QStringLiteral("AKZ145")), QStringLiteral("later"));
    EXPECT_EQ(geo.zoneName(QStringLiteral("AKZ999")), QString());
    EXPECT_EQ(geo.zones().size(), 1);
}

TEST(NoaaTsunamiGeoTest, CountryForMatchesWholeWordsLongestFirst) {
    NoaaGeoAssets assets;
    assets.writeZones(json::array());
    // ZEA comes first with an alias that is also a word of NZL's, so taking the first match in
    // file order would answer ZEA for NEW ZEALAND. TXT holds its aliases as a plain string, not a
    // list: the country is kept, but without aliases.
    assets.writeCountries(json::array({
        NoaaGeoAssets::line({{"code", "ZEA"}, {"aliases", {"Zealand"}}}, kLine),
        NoaaGeoAssets::line({{"code", "JPN"}, {"aliases", {"japan"}}}, kLine),
        NoaaGeoAssets::line({{"code", "NZL"}, {"aliases", {"NEW ZEALAND"}}}, kLine),
        NoaaGeoAssets::line({{"code", "TXT"}, {"aliases", "TEXTLAND"}}, kLine),
    }));
    NoaaTsunamiGeo geo(assets.path());
    ASSERT_TRUE(NoaaGeoAssets::load(geo));
    ASSERT_EQ(geo.countries().size(), 4);
    EXPECT_TRUE(geo.countries()[3].aliases.isEmpty());

    // Case and surrounding punctuation do not matter, but word limits do: JAPANESE is not a match
    // for JAPAN.
    const struct {
        const char* text;
        const char* code;  // empty: none found
    } cases[] = {
        {"Japan", "JPN"},           {"  ...JAPAN!! ", "JPN"},
        {"coasts of japan", "JPN"}, {"COASTS SOUTH OF NEW ZEALAND", "NZL"},
        {"ZEALAND", "ZEA"},         {"JAPANESE ISLANDS", ""},
        {"!!! --- ...", ""},        {"TEXTLAND", ""},
    };
    for (const auto& c : cases) {
        const std::optional<NoaaCountryGeo> found = geo.countryFor(QString::fromUtf8(c.text));
        EXPECT_EQ(found ? found->code : QString(), QString::fromUtf8(c.code)) << c.text;
    }
}

TEST(NoaaTsunamiGeoTest, AMissingZonesAssetStillLoadsCountriesAndTells) {
    NoaaGeoAssets assets;
    assets.writeCountries(
        json::array({NoaaGeoAssets::line({{"code", "JPN"}, {"aliases", {"JAPAN"}}}, kLine)}));
    NoaaTsunamiGeo geo(assets.path());
    // The spy and the log capture must be in place before the load starts, or they could miss what
    // it emits.
    QSignalSpy changed(&geo, &NoaaTsunamiGeo::changed);
    testing::LogCapture log;
    ASSERT_TRUE(NoaaGeoAssets::load(geo));
    EXPECT_TRUE(geo.loaded());
    // One signal covers the whole load, not one per collection.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(geo.zones().isEmpty());
    EXPECT_EQ(geo.countries().size(), 1);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(
        log.warnings()[0].startsWith(QStringLiteral("NOAA forecast zone coasts load failed: ")))
        << log.warnings()[0].toStdString();
    // A text longer than the prefix means that a reason follows it.
    EXPECT_GT(log.warnings()[0].size(),
              QStringLiteral("NOAA forecast zone coasts load failed: ").size());
}

}  // namespace
}  // namespace varnek
