#include "io/bounded_image.h"

#include <QBuffer>
#include <QImageReader>

namespace varnek::bounded_image {
namespace {

// Formats whose header states the size the decoder then allocates. A GIF's first frame may
// sit on a far larger screen, and an icon's bitmap may be larger than its directory says: both
// would pass the check below and still allocate what it is meant to refuse.
bool headerBoundsTheDecode(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "webp";
}

bool withinSide(QSize size, int maxSide) {
    return size.isValid() && size.width() <= maxSide && size.height() <= maxSide;
}

}  // namespace

std::optional<QImage> decode(const QByteArray& bytes, int maxSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format and size come from the header alone; nothing is allocated for pixels yet.
    if (!headerBoundsTheDecode(reader.format()) || !withinSide(reader.size(), maxSide)) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || !withinSide(image.size(), maxSide)) {
        return std::nullopt;
    }
    return image;
}

}  // namespace varnek::bounded_image
