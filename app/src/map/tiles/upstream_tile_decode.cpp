#include "map/tiles/upstream_tile_decode.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "map/tiles/tile_client.h"

namespace varnek::upstream_tile_decode {

std::optional<QImage> decodeBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header alone; nothing is allocated for pixels yet.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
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
        QtConcurrent::run([data = *bytes] { return decodeBytes(data); });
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
