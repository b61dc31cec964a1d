#include "map/tiles/upstream_tile_decode.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "async/worker_pool.h"
#include "io/bounded_image.h"
#include "map/tiles/tile_client.h"

namespace varnek::upstream_tile_decode {

std::optional<QImage> decodeBytes(const QByteArray& bytes) {
    std::optional<QImage> image = bounded_image::decode(bytes, kMaxTileSide);
    // Drawn scaled and with an opacity on every frame, a tile in any other format takes the
    // painter's per-pixel conversion path each time: converted once here, on the worker.
    if (image) {
        image->convertTo(image->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_RGB32);
    }
    return image;
}

QCoro::Task<std::optional<QImage>> decode(TileClient& client, QString sourceId,
                                          TileCoordinates tile) {
    const QPointer<TileClient> guard(&client);
    const std::optional<QByteArray> bytes = co_await client.image(sourceId, tile);
    if (!bytes) {
        co_return std::nullopt;
    }
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run(&worker::pool(), [data = *bytes] { return decodeBytes(data); });
    std::optional<QImage> image = co_await decoding;
    if (!image && guard) {
        if (const std::optional<QString> url =
                tile_sources::tileUpstream(guard->hosts(), sourceId, tile)) {
            guard->discard(*url);
        }
    }
    co_return image;
}

}  // namespace varnek::upstream_tile_decode
