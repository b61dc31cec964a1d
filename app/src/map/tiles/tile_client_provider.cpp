/*
 * Builds the tile client from the current endpoints and the scope's clock. The HTTP client gets
 * its connect timeout first and is then handed over to the tile client, which owns it.
 */
#include "map/tiles/tile_client_provider.h"

#include "config/data_dir.h"
#include "endpoints/service_endpoints.h"
#include "net/network_http_client.h"
#include "state/clock_provider.h"

namespace varnek {

namespace {

constexpr qint64 kTileConnectTimeoutMs = 6'000;

}  // namespace

const Provider<TileClient> tileClientProvider{[](ProviderScope& scope) {
    const ServiceEndpoints& endpoints = ServiceEndpoints::current();
    // The tile client keeps this as a reference, so the clock must outlive it.
    Clock& clock = scope.read(clockProvider).get();
    // Qt's HTTP/1.1 transport opens at most six connections per host.
    auto http = std::make_unique<NetworkHttpClient>(endpoints.tlsConfiguration());
    http->setConnectTimeout(clock, kTileConnectTimeoutMs);
    return std::make_unique<TileClient>(
        clock, std::move(http), endpoints.tileHosts,
        DataDir::join(DataDir::writable(), QStringLiteral("tile-cache")));
}};

}  // namespace varnek
