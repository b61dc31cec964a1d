#include "io/gzip_stream.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace varnek::gzip_stream {

QByteArray decompress(const QByteArray& gzipped) {
    if (static_cast<unsigned long long>(gzipped.size()) > std::numeric_limits<uInt>::max()) {
        throw std::runtime_error("gzip stream too large");
    }
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        throw std::runtime_error("gzip: cannot start inflating");
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.constData()));
    stream.avail_in = static_cast<uInt>(gzipped.size());
    QByteArray out;
    constexpr qsizetype kChunk = 1 << 18;
    int status = Z_OK;
    while (status == Z_OK) {
        const qsizetype written = out.size();
        out.resize(written + kChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = static_cast<uInt>(kChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(written + kChunk - static_cast<qsizetype>(stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("gzip: corrupt or truncated stream (" + std::to_string(status) +
                                 ")");
    }
    return out;
}

}  // namespace varnek::gzip_stream
