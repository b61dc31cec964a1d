/*
 * Pins how a source id and a tile's coordinates become an upstream URL, and how the hosts in that
 * URL are chosen. A table of cases goes through tileUpstream and compares whole URLs, or expects
 * none for an id that does not match exactly, a row off the map or a zoom out of range. The other
 * tests read the highest zooms from weatherTile, take one host away, and build the hosts from
 * environment variables.
 */
#include <gtest/gtest.h>

#include "endpoints/tile_hosts.h"
#include "map/tiles/tile_sources.h"

namespace varnek {
namespace {

// Each upstream has a host of its own, so a URL built with the wrong one fails the comparison. The
// port in jma has to come through unchanged.
const TileHosts kHosts{.street = QStringLiteral("street.test"),
                       .jma = QStringLiteral("jma.test:8443"),
                       .radar = QStringLiteral("radar.test")};

// The id is kept as plain characters, so a row can also hold text that must be refused, such as an
// id with a line feed at its end.
struct UpstreamCase {
    const char* source;
    TileCoordinates tile;
    const char* url;  // nullptr: no URL
};

TEST(TileSources, TurnsSourcesAndTilesIntoUrls) {
    // A street quadkey has one digit per zoom level, highest bit first, each the column bit plus
    // twice the row bit: 3/5 at zoom 3 is 011 and 101, which gives 213. Columns wrap but rows do
    // not: -5 + 8 = 3 and 130 - 128 = 2 get URLs, while rows 8 and -1 at zoom 3 get none.
    const UpstreamCase cases[] = {
        {"ditu-dark",
         {3, 5, 3},
         "https://street.test/comp/ch/213?mkt=zh-CN&ur=cn&it=G,RL&n=z&og=804&cstl=vbd"},
        // x wraps onto the world copy before the quadkey is made.
        {"ditu-dark",
         {-5, 5, 3},
         "https://street.test/comp/ch/213?mkt=zh-CN&ur=cn&it=G,RL&n=z&og=804&cstl=vbd"},
        {"ditu-dark",
         {0, 0, 2},
         "https://street.test/comp/ch/00?mkt=zh-CN&ur=cn&it=G,RL&n=z&og=804&cstl=vbd"},
        {"ditu-dark", {0, 0, 1}, nullptr},
        {"ditu-dark", {0, 0, 16}, nullptr},
        {"ditu-dark", {0, 8, 3}, nullptr},
        {"ditu-dark", {0, -1, 3}, nullptr},
        {"wx-nowcast-20250101120000",
         {-1, 2, 3},
         "https://jma.test:8443/bosai/jmatile/data/nowc/20250101120000/none/20250101120000/surf/"
         "hrpns/3/7/2.png"},
        {"wx-nowcast-20250101120000", {0, 8, 3}, nullptr},
        {"wx-nowcast-20250101120000", {0, 0, 11}, nullptr},
        {"wx-himawari-infrared-20250101120000",
         {1, 1, 5},
         "https://jma.test:8443/bosai/himawari/data/satimg/20250101120000/fd/20250101120000/B13/"
         "TBB/5/1/1.jpg"},
        {"wx-himawari-enhanced-20250101120000",
         {0, 0, 0},
         "https://jma.test:8443/bosai/himawari/data/satimg/20250101120000/fd/20250101120000/SND/"
         "ETC/0/0/0.jpg"},
        {"wx-himawari-waterVapor-20250101120000",
         {0, 0, 0},
         "https://jma.test:8443/bosai/himawari/data/satimg/20250101120000/fd/20250101120000/B08/"
         "TBB/0/0/0.jpg"},
        {"wx-himawari-visible-20250101120000",
         {0, 0, 0},
         "https://jma.test:8443/bosai/himawari/data/satimg/20250101120000/fd/20250101120000/B03/"
         "ALBD/0/0/0.jpg"},
        {"wx-himawari-infrared-20250101120000", {0, 0, 6}, nullptr},
        {"wx-rainviewer-1735732800-0123456789ab",
         {130, 3, 7},
         "https://radar.test/v2/radar/0123456789ab/256/7/2/3/2/1_1.png"},
        {"wx-rainviewer-1735732800-0123456789abcdef01234567",
         {0, 0, 0},
         "https://radar.test/v2/radar/0123456789abcdef01234567/256/0/0/0/2/1_1.png"},
        {"wx-rainviewer-1735732800-0123456789ab", {0, 0, 8}, nullptr},
        // Not weather ids: upper-case hex, 11 or 25 digits, a trailing line feed, another case.
        {"wx-rainviewer-1735732800-0123456789AB", {0, 0, 0}, nullptr},
        {"wx-rainviewer-1735732800-0123456789a", {0, 0, 0}, nullptr},
        {"wx-rainviewer-1735732800-0123456789abcdef012345678", {0, 0, 0}, nullptr},
        {"wx-nowcast-20250101120000\n", {0, 0, 0}, nullptr},
        {"wx-himawari-Infrared-20250101120000", {0, 0, 0}, nullptr},
        {"Ditu-dark", {0, 0, 3}, nullptr},
        {"", {0, 0, 3}, nullptr},
    };
    for (const UpstreamCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.source << " " << c.tile.x << "/" << c.tile.y << "/" << c.tile.z);
        const std::optional<QString> url =
            tile_sources::tileUpstream(kHosts, QString::fromLatin1(c.source), c.tile);
        if (c.url == nullptr) {
            // The message after << is evaluated only when the check fails, that is when there is a
            // URL, so reading it here never touches an empty optional.
            EXPECT_FALSE(url.has_value()) << url->toStdString();
        } else {
            // ASSERT leaves the test at once, which keeps the next line from reading an empty
            // optional; the remaining rows are then not run.
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(url->toStdString(), c.url);
        }
    }
}

// These limits agree with the table above, where the satellite images have a URL at zoom 5 and
// none at 6, and radar has one at 7 and none at 8. A changed limit needs both tests changed.
TEST(TileSources, WeatherTemplatesCarryTheirHighestZoom) {
    const auto zoomOf = [](const char* id) {
        return tile_sources::weatherTile(kHosts, QString::fromLatin1(id)).value().maxZoom;
    };
    EXPECT_EQ(zoomOf("wx-himawari-visible-20250101120000"), 5);
    EXPECT_EQ(zoomOf("wx-nowcast-20250101120000"), 10);
    EXPECT_EQ(zoomOf("wx-rainviewer-1735732800-0123456789ab"), 7);
    EXPECT_FALSE(tile_sources::weatherTile(kHosts, QStringLiteral("ditu-dark")));
}

TEST(TileSources, StreetSourceHasNoTilesWithoutAHost) {
    TileHosts hosts = kHosts;
    // The same source and tile give a URL in the table, so the cleared host alone makes the
    // difference.
    hosts.street.clear();
    EXPECT_FALSE(tile_sources::tileUpstream(hosts, QStringLiteral("ditu-dark"), {3, 5, 3}));
}

TEST(TileHosts, EnvironmentOverridesOnlyBareHosts) {
    EXPECT_TRUE(TileHosts::builtIn().street.isEmpty());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VARNEK_TILE_STREET_HOST"), QStringLiteral("127.0.0.1:9443"));
    // A value with a scheme and a path is not a bare host, so jma keeps its built-in name. The
    // other two variables still take effect: each is judged by itself, and a port is allowed.
    environment.insert(QStringLiteral("VARNEK_TILE_JMA_HOST"),
                       QStringLiteral("https://evil.test/x"));
    environment.insert(QStringLiteral("VARNEK_TILE_RADAR_HOST"), QStringLiteral("radar.local"));
    const TileHosts hosts = TileHosts::fromEnvironment(environment);
    EXPECT_EQ(hosts.street, QStringLiteral("127.0.0.1:9443"));
    EXPECT_EQ(hosts.jma, QString::fromLatin1(TileHosts::kJmaHost));
    EXPECT_EQ(hosts.radar, QStringLiteral("radar.local"));
}

}  // namespace
}  // namespace varnek
