#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "map/kit/tiles/tile_coordinates.h"

namespace varnek {

// What loading one tile image gave: the image, or the error text of a failed load.
struct TileImageLoad {
    std::optional<QImage> image{};
    QString error{};
};

// The source of one tile's image. It is its own cache key: two sources that
// name the same image share one decoded copy in the map's image cache.
class TileImage {
public:
    virtual ~TileImage() = default;

    virtual bool sameImage(const TileImage& other) const = 0;
    virtual size_t hash() const = 0;
    virtual QCoro::Task<TileImageLoad> load() const = 0;
};

// Hands a tile layer the image source of each tile it shows.
class TileProvider {
public:
    virtual ~TileProvider() = default;

    virtual std::shared_ptr<const TileImage> imageFor(TileCoordinates tile) const = 0;
};

namespace tile_image {

// A fully transparent tile, shown where an overlay has nothing to draw.
const QImage& transparentPlaceholder();

}  // namespace tile_image

}  // namespace varnek
