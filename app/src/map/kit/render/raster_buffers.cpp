#include "map/kit/render/raster_buffers.h"

#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>

#include "async/worker_pool.h"

namespace varnek {
namespace {

// In front of the pixels: who keeps the buffer and its length; 64 bytes keep the pixels aligned.
struct Header {
    RasterBuffers* owner;
    size_t length;
};
constexpr size_t kHeaderBytes = 64;
static_assert(sizeof(Header) <= kHeaderBytes);

#ifdef Q_OS_UNIX
// Where the system can, the pages come with the mapping, in one call, rather
// than in a fault each as the raster is first filled: about half the time.
#ifdef MAP_POPULATE
constexpr int kMapFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE;
#else
constexpr int kMapFlags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif
#endif

// The tiles of one zoom differ by a device pixel or two; a buffer serves an
// image that leaves at most an eighth of it unused.
bool fits(size_t length, size_t wanted) {
    return length >= wanted && length - wanted <= wanted / 8;
}

}  // namespace

RasterBuffers::RasterBuffers(qint64 keptBytesBound) : m_keptBytesBound(keptBytesBound) {}

RasterBuffers::~RasterBuffers() {
    unmap(m_kept);
}

RasterBuffers& RasterBuffers::shared() {
    // A third of a 1920 × 1080 view of tiles at pixel ratio 2: enough for the
    // tiles a zoom step drops to serve the ones it makes next.
    static RasterBuffers* buffers = new RasterBuffers(16ll * 1024 * 1024);
    return *buffers;
}

QImage RasterBuffers::create(QSize size, QImage::Format format) {
#ifdef Q_OS_UNIX
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32) {
        return QImage(size, format);
    }
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t wanted = kHeaderBytes + size_t(bytesPerLine) * size_t(size.height());
    Buffer buffer;
    {
        const std::lock_guard lock(m_mutex);
        const auto best =
            std::ranges::min_element(m_kept, [wanted](const Buffer& a, const Buffer& b) {
                // Fitting ones first, the smallest of them first.
                return std::pair(!fits(a.length, wanted), a.length) <
                       std::pair(!fits(b.length, wanted), b.length);
            });
        if (best != m_kept.end() && fits(best->length, wanted)) {
            buffer = *best;
            m_kept.erase(best);
            m_keptBytes -= static_cast<qint64>(buffer.length);
        }
    }
    if (!buffer.base) {
        void* mapping = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, kMapFlags, -1, 0);
        if (mapping == MAP_FAILED) {
            return QImage(size, format);
        }
        buffer = {mapping, wanted};
        const std::lock_guard lock(m_mutex);
        ++m_mapped;
    }
    const Header header{this, buffer.length};
    std::memcpy(buffer.base, &header, sizeof header);
    return QImage(static_cast<uchar*>(buffer.base) + kHeaderBytes, size.width(), size.height(),
                  bytesPerLine, format, &RasterBuffers::release, buffer.base);
#else
    return QImage(size, format);
#endif
}

void RasterBuffers::release(void* base) {
    Header header{};
    std::memcpy(&header, base, sizeof header);
    header.owner->keep({base, header.length});
}

void RasterBuffers::keep(Buffer buffer) {
#ifdef Q_OS_UNIX
    std::vector<Buffer> unmapped;
    {
        const std::lock_guard lock(m_mutex);
        if (static_cast<qint64>(buffer.length) > m_keptBytesBound) {
            unmapped.push_back(buffer);
            --m_mapped;
        } else {
            m_kept.push_back(buffer);
            m_keptBytes += static_cast<qint64>(buffer.length);
        }
        while (m_keptBytes > m_keptBytesBound) {
            unmapped.push_back(m_kept.front());
            m_keptBytes -= static_cast<qint64>(m_kept.front().length);
            m_kept.erase(m_kept.begin());
            --m_mapped;
        }
    }
    unmapElsewhere(std::move(unmapped));
#else
    Q_UNUSED(buffer);
#endif
}

void RasterBuffers::releaseKept() {
    std::vector<Buffer> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept.swap(m_kept);
        m_keptBytes = 0;
        m_mapped -= static_cast<int>(kept.size());
    }
    unmapElsewhere(std::move(kept));
}

// Off the caller's thread: 16 MiB took 3.5 to 6 ms to unmap, a third of a
// frame, and the last copy of a tile or of the backdrop goes on the UI thread.
void RasterBuffers::unmapElsewhere(std::vector<Buffer> buffers) {
    if (buffers.empty()) {
        return;
    }
    worker::pool().start([buffers = std::move(buffers)] { unmap(buffers); });
}

void RasterBuffers::unmap(const std::vector<Buffer>& buffers) {
#ifdef Q_OS_UNIX
    for (const Buffer& buffer : buffers) {
        munmap(buffer.base, buffer.length);
    }
#else
    Q_UNUSED(buffers);
#endif
}

qint64 RasterBuffers::keptBytes() const {
    const std::lock_guard lock(m_mutex);
    return m_keptBytes;
}

int RasterBuffers::keptCount() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_kept.size());
}

int RasterBuffers::mappedCount() const {
    const std::lock_guard lock(m_mutex);
    return m_mapped;
}

}  // namespace varnek
