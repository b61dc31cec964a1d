/*
 * Sets up a tile client with a temporary cache folder, a virtual clock and two local HTTPS servers
 * for tests to script. Requests go over real sockets, while expiry and timeouts follow the clock,
 * which a test moves by hand. The helpers find a tile's URL and cache file with the same functions
 * that production code offers, so a test can plant or inspect exactly the file the client uses.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "map/tiles/tile_cache_file.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/tile_sources.h"
#include "net/network_http_client.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"
#include "tile_standin.h"

namespace varnek::testing {

// A tile client over real HTTPS against two tile stand-ins, one serving the
// street host and one the weather hosts, each trusted by this client only.
class TileClientFixture : public ::testing::Test {
protected:
    static constexpr qint64 kDayMs = 86'400'000;
    static inline const QString kNowcast = QStringLiteral("wx-nowcast-20250101120000");
    static inline const QString kStreet = QString::fromLatin1(tile_sources::kStreetSource);

    TileClientFixture()
        : identity(tile_standin::TileStandinIdentity::throwaway()),
          street(identity),
          weather(identity),
          hosts{.street = street.authority(),
                .jma = weather.authority(),
                .radar = weather.authority()} {
        makeClient();
    }

    // Can be called again after a test changes hosts: the client is replaced, while the cache
    // folder and clock carry over.
    void makeClient() {
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates({identity.certificate});
        auto http = std::make_unique<NetworkHttpClient>(trust);
        http->setConnectTimeout(clock, 6'000);
        client = std::make_unique<TileClient>(clock, std::move(http), hosts, cacheDir.path());
    }

    std::optional<QByteArray> fetch(const QString& source, TileCoordinates tile) {
        QCoro::Task<std::optional<QByteArray>> task = client->image(source, tile);
        EXPECT_TRUE(waitUntilReady(task));
        return resultOf(task);
    }

    QString urlOf(const QString& source, TileCoordinates tile) const {
        return tile_sources::tileUpstream(hosts, source, tile).value();
    }
    QString pathOf(const QString& source, TileCoordinates tile) const {
        return QDir(cacheDir.path()).filePath(tile_cache_file::fileName(urlOf(source, tile)));
    }
    std::optional<TileCacheEntry> cached(const QString& source, TileCoordinates tile) const {
        return tile_cache_file::read(pathOf(source, tile));
    }
    // Bypasses the client, so nothing is requested and any expiry can be planted.
    void seed(const QString& source, TileCoordinates tile, TileCacheEntry entry) const {
        ASSERT_TRUE(tile_cache_file::write(pathOf(source, tile), entry));
    }
    // The bytes the stand-in serves for a tile.
    QByteArray served(const QString& source, TileCoordinates tile) const {
        return tile_standin::TileStandin::tileFor(
                   QUrl(urlOf(source, tile)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority))
            .value();
    }

    QTemporaryDir cacheDir;
    VirtualClock clock;
    tile_standin::TileStandinIdentity identity;
    tile_standin::TileStandin street;
    tile_standin::TileStandin weather;
    TileHosts hosts;
    std::unique_ptr<TileClient> client;
};

}  // namespace varnek::testing
