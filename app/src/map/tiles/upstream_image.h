#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

#include "map/kit/tiles/tile_image.h"
#include "map/tiles/street_tile_renderer.h"
#include "map/tiles/tile_client.h"

namespace varnek {

// The image of one tile of a source, fetched through the tile client. It is
// its own cache key: equal for the same client object, source id and wrapped
// coordinates, so every world copy of a tile shares one decoded image.
class UpstreamImage final : public TileImage {
public:
    static constexpr auto kStreetUnavailable = "Street tile unavailable";

    // failureNoted, shared by the images of one source, tells whether a weather tile of it
    // failed already: the first failure is logged, the others are not.
    UpstreamImage(TileClient& client, std::shared_ptr<StreetTileRenderer> renderer,
                  QString sourceId, TileCoordinates tile,
                  std::shared_ptr<std::atomic_bool> failureNoted = {});

    bool sameImage(const TileImage& other) const override;
    size_t hash() const override;
    // A street tile is warped onto true positions and fails with
    // kStreetUnavailable; a weather tile that has no image is transparent.
    QCoro::Task<TileImageLoad> load() const override;

    const QString& sourceId() const { return m_sourceId; }
    const TileCoordinates& tile() const { return m_tile; }

private:
    const TileClient* m_clientIdentity;
    QPointer<TileClient> m_client;
    std::shared_ptr<StreetTileRenderer> m_renderer;
    QString m_sourceId;
    TileCoordinates m_tile;
    std::shared_ptr<std::atomic_bool> m_failureNoted;
};

// Hands a tile layer the upstream image of each of its tiles.
class UpstreamTileProvider final : public TileProvider {
public:
    UpstreamTileProvider(TileClient& client, QString sourceId,
                         std::shared_ptr<StreetTileRenderer> renderer = sharedStreetRenderer());

    std::shared_ptr<const TileImage> imageFor(TileCoordinates tile) const override;

    // One renderer per process, so the coverage is read once.
    static std::shared_ptr<StreetTileRenderer> sharedStreetRenderer();

private:
    TileClient& m_client;
    QString m_sourceId;
    std::shared_ptr<StreetTileRenderer> m_renderer;
    std::shared_ptr<std::atomic_bool> m_failureNoted = std::make_shared<std::atomic_bool>(false);
};

}  // namespace varnek
