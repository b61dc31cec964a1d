#pragma once

#include <QImage>

namespace varnek {

// A second image on the same pixels, at ratio 1, to paint through. A painter
// on it draws in device pixels and leaves nothing behind, while an image
// keeps the paint engine that drew on it for as long as it lives, with path
// buffers grown to the largest path it drew: tens of kilobytes for each tile
// or sprite a cache holds.
inline QImage samePixels(QImage& image) {
    return QImage(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                  image.format());
}

}  // namespace varnek
