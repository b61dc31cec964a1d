#pragma once

#include <QImage>
#include <QSize>

#ifdef Q_OS_UNIX
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#endif

namespace varnek::mapped_image {

// A 32-bit image whose pixels are mapped from the system on their own, so
// they go back to it the moment the last copy of the image goes. Freed from
// the heap instead, blocks of a megabyte (a map tile at pixel ratio 2) stay
// with the allocator once it has raised its mapping threshold past them, and a
// map that zooms through a few levels holds hundreds of megabytes it no longer
// uses. Elsewhere, or when the mapping fails, it is a plain image.
inline QImage create(QSize size, QImage::Format format) {
#ifdef Q_OS_UNIX
    // The mapping's length sits in front of the pixels, 64 bytes keeping them aligned.
    constexpr size_t kHeader = 64;
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t length = kHeader + size_t(bytesPerLine) * size_t(size.height());
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32) {
        return QImage(size, format);
    }
    void* mapping =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return QImage(size, format);
    }
    std::memcpy(mapping, &length, sizeof length);
    return QImage(
        static_cast<uchar*>(mapping) + kHeader, size.width(), size.height(), bytesPerLine, format,
        [](void* base) {
            size_t mapped = 0;
            std::memcpy(&mapped, base, sizeof mapped);
            munmap(base, mapped);
        },
        mapping);
#else
    return QImage(size, format);
#endif
}

}  // namespace varnek::mapped_image
