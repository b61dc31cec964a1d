/*
 * Gives tile layers images that load themselves through the tile client. The provider makes one
 * image object per request, and all of its images share one renderer and one failure flag. Loading
 * a weather tile decodes it directly, while a street tile goes through the renderer, which is
 * given a decoder to call for tiles. Images hold the client weakly, so a load that finds it gone
 * ends without an image.
 */
#include "map/tiles/upstream_image.h"

#include "map/kit/render/map_log.h"
#include "map/tiles/upstream_tile_decode.h"

namespace varnek {

namespace {

// Its arguments live in its own frame: a decoder may outlive the call that made it.
QCoro::Task<std::optional<QImage>> decodeThrough(QPointer<TileClient> client, QString sourceId,
                                                 TileCoordinates tile) {
    // The client may have been destroyed between the making of the decoder and this call; the
    // pointer is then null.
    if (!client) {
        co_return std::nullopt;
    }
    co_return co_await upstream_tile_decode::decode(*client, sourceId, tile);
}

}  // namespace

UpstreamImage::UpstreamImage(TileClient& client, std::shared_ptr<StreetTileRenderer> renderer,
                             QString sourceId, TileCoordinates tile,
                             std::shared_ptr<std::atomic_bool> failureNoted)
    : m_clientIdentity(&client),
      m_client(&client),
      m_renderer(std::move(renderer)),
      m_sourceId(std::move(sourceId)),
      m_tile(tile),
      m_failureNoted(std::move(failureNoted)) {}

bool UpstreamImage::sameImage(const TileImage& other) const {
    const auto* upstream = dynamic_cast<const UpstreamImage*>(&other);
    // Compares the stored address rather than the weak pointer, which turns null when the client
    // dies and would change the equality and hash of an image already used as a key.
    return upstream != nullptr && upstream->m_clientIdentity == m_clientIdentity &&
           upstream->m_sourceId == m_sourceId && upstream->m_tile.wrapped() == m_tile.wrapped();
}

size_t UpstreamImage::hash() const {
    // Must draw on the same fields as sameImage, with the tile wrapped, or equal images would land
    // under different hashes.
    return qHashMulti(0, quintptr(m_clientIdentity), m_sourceId, m_tile.wrapped());
}

QCoro::Task<TileImageLoad> UpstreamImage::load() const {
    // The image may go out of the layer's hands while this runs.
    const QPointer<TileClient> client = m_client;
    const std::shared_ptr<StreetTileRenderer> renderer = m_renderer;
    const QString sourceId = m_sourceId;
    const TileCoordinates tile = m_tile;
    const std::shared_ptr<std::atomic_bool> failureNoted = m_failureNoted;
    // A plain lambda that passes its captures on as arguments, which the coroutine copies. Were
    // the lambda itself a coroutine, it would read the captures from the lambda object, even after
    // that was destroyed.
    auto decoder = [client, sourceId](TileCoordinates at) {
        return decodeThrough(client, sourceId, at);
    };
    std::optional<QImage> image;
    const bool street = sourceId == QLatin1String(tile_sources::kStreetSource);
    if (street) {
        image = co_await renderer->render(tile, decoder);
    } else {
        image = co_await decodeThrough(client, sourceId, tile);
    }
    if (image) {
        co_return TileImageLoad{.image = std::move(image)};
    }
    if (street) {
        co_return TileImageLoad{.error = QString::fromLatin1(kStreetUnavailable)};
    }
    // The exchange sets the flag and returns its former value in one step, so of several loads
    // failing together just one logs. Without a flag nothing is logged.
    if (failureNoted && !failureNoted->exchange(true)) {
        qCWarning(lcMap).noquote() << "Weather frame" << sourceId
                                   << "has tiles that did not load; it is drawn without them";
    }
    co_return TileImageLoad{.image = tile_image::transparentPlaceholder()};
}

// The client is kept as a reference here, so it must outlive every call of imageFor.
UpstreamTileProvider::UpstreamTileProvider(TileClient& client, QString sourceId,
                                           std::shared_ptr<StreetTileRenderer> renderer)
    : m_client(client), m_sourceId(std::move(sourceId)), m_renderer(std::move(renderer)) {}

std::shared_ptr<const TileImage> UpstreamTileProvider::imageFor(TileCoordinates tile) const {
    return std::make_shared<UpstreamImage>(m_client, m_renderer, m_sourceId, tile, m_failureNoted);
}

std::shared_ptr<StreetTileRenderer> UpstreamTileProvider::sharedStreetRenderer() {
    // Made on the first call; the language guarantees a single initialization even when threads
    // race for it.
    static const std::shared_ptr<StreetTileRenderer> renderer =
        std::make_shared<StreetTileRenderer>();
    return renderer;
}

}  // namespace varnek
