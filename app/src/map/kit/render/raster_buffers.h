#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <mutex>
#include <vector>

namespace varnek {

// The pixel memory of the map's rasters (tiles, the backdrop), apart from the
// heap. Freed to the heap, blocks of a megabyte (a tile at pixel ratio 2) stay
// with the allocator once it has raised its mapping threshold past them, and a
// map that zooms through a few levels would hold hundreds of megabytes it no
// longer uses. So each buffer is mapped from the system on its own; when the
// last copy of its image goes, it is kept for the next raster of about its
// size, up to a bound in bytes, and given back to the system past it or when
// the map no longer makes tiles (releaseKept). Kept,
// because pages fresh from the system fault in one by one as a raster is first
// filled: 5 to 8 ms for a megabyte tile on a virtual machine, against a tenth
// of a millisecond on a buffer used before. Safe to use from any thread.
class RasterBuffers {
public:
    explicit RasterBuffers(qint64 keptBytesBound);
    // Unmaps the kept buffers; every image made here must be gone by then.
    ~RasterBuffers();
    RasterBuffers(const RasterBuffers&) = delete;
    RasterBuffers& operator=(const RasterBuffers&) = delete;

    // The buffers every map of the process shares; never destroyed, as its
    // images may outlive any exit order.
    static RasterBuffers& shared();

    // A 32-bit image on a kept buffer or a new mapping, its pixels undefined
    // as a new QImage's are. Other formats, or a failed mapping, give a plain image.
    QImage create(QSize size, QImage::Format format);
    // Gives every kept buffer back to the system.
    void releaseKept();

    qint64 keptBytes() const;
    int keptCount() const;
    // Buffers mapped and not yet given back to the system: in images or kept.
    int mappedCount() const;

private:
    struct Buffer {
        void* base = nullptr;
        size_t length = 0;
    };

    static void release(void* base);
    void keep(Buffer buffer);
    // Unmaps buffers taken out of the pool, outside its lock: a megabyte takes a while.
    static void unmap(const std::vector<Buffer>& buffers);
    // The same, on a worker.
    static void unmapElsewhere(std::vector<Buffer> buffers);

    const qint64 m_keptBytesBound;
    mutable std::mutex m_mutex;
    std::vector<Buffer> m_kept;  // oldest first
    qint64 m_keptBytes = 0;
    int m_mapped = 0;
};

}  // namespace varnek
