/*
 * Compresses a byte array into gzip form in a single zlib call, throwing when the encoder cannot
 * start or finish.
 */
#include "support/feed/gzip_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace varnek::testing {

QByteArray gzipBytes(const QByteArray& bytes) {
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("gzipBytes: cannot start the encoder");
    }
    // Sized for the worst case, because deflate() is called just once and gets no second buffer.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    // Freed before the status check, so the throwing path does not leak the encoder.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("gzipBytes: the output did not fit");
    }
    return out;
}

}  // namespace varnek::testing
