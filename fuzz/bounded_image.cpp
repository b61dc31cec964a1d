// The decoder of pictures from outside: map tiles, account avatars and captchas. The first byte
// picks the largest side the caller takes (its cap, 4 to 1024 pixels); the rest are the bytes.
// A picture comes back only within that cap and never empty, whatever the header claimed.

#include <QByteArray>
#include <QImage>

#include <optional>

#include "fuzz_promise.h"
#include "io/bounded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using varnek::fuzz::promise;
    if (size == 0) {
        return 0;
    }
    const int maxSide = 4 * (1 + data[0]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (const std::optional<QImage> image = varnek::bounded_image::decode(bytes, maxSide)) {
        promise(!image->isNull(), "a decoded picture has pixels");
        promise(image->width() <= maxSide && image->height() <= maxSide,
                "a decoded picture is within the cap");
    }
    return 0;
}
