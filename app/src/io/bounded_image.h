#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Pictures from outside (map tiles, account avatars, captchas) are decoded only when their
// header declares a size the caller can take: a few hundred bytes of PNG can declare a picture
// of gigabytes, and the decoder allocates what the header says.
namespace varnek::bounded_image {

// The first frame of PNG, JPEG or WebP bytes; none for other formats, for bytes that do not
// decode, and when the header declares or the decoder yields a picture wider or taller than
// maxSide.
std::optional<QImage> decode(const QByteArray& bytes, int maxSide);

}  // namespace varnek::bounded_image
