#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "map/tiles/tile_sources.h"

namespace varnek {

class TileClient;

namespace upstream_tile_decode {

// Tiles are 256 x 256; anything larger than this on either side is refused
// before it is decoded, so one answer cannot make the decoder allocate gigabytes.
inline constexpr int kMaxTileSide = 1'024;

// The first frame of the bytes; none when they do not decode or are too large.
std::optional<QImage> decodeBytes(const QByteArray& bytes);
// The tile's image through the client, decoded on a worker; bytes that do not
// decode have their cache file deleted so the next request fetches them again.
QCoro::Task<std::optional<QImage>> decode(TileClient& client, QString sourceId,
                                          TileCoordinates tile);

}  // namespace upstream_tile_decode

}  // namespace varnek
