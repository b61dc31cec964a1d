/*
 * Inflates gzip data through zlib in blocks that pass from one stack buffer to a sink. The bounded
 * form supplies such a sink itself: it appends each block to a byte array and throws when the
 * limit would be passed, which unwinds through the inflating loop.
 */
#include "io/gzip_stream.h"

#include <zlib.h>

#include <limits>
#include <memory>
#include <string>

#include "io/format_error.h"

namespace varnek::gzip_stream {

void inflateInto(const QByteArray& gzipped, const BlockSink& sink) {
    // zlib counts its input in a uInt, so a longer size would be cut by the cast below.
    if (gzipped.size() > qsizetype(std::numeric_limits<uInt>::max())) {
        throw FormatError("gzip: input too large");
    }
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        throw FormatError("gzip: cannot start the decoder");
    }
    // Runs inflateEnd on every way out, including an exception from the sink, so zlib's state is
    // released.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.constData()));
    stream.avail_in = static_cast<uInt>(gzipped.size());
    char buffer[64 * 1024];
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        sink(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                return;
            }
            // Another gzip member follows.
            inflateReset(&stream);
        } else if (status == Z_BUF_ERROR) {
            // No progress with room to write: the input ended inside the stream.
            throw FormatError("gzip: unexpected end of data");
        } else if (status != Z_OK) {
            throw FormatError(std::string("gzip: ") + (stream.msg ? stream.msg : "invalid data"));
        }
    }
}

QByteArray decompress(const QByteArray& gzipped, qsizetype maxBytes) {
    QByteArray output;
    inflateInto(gzipped, [&output, maxBytes](const char* block, qsizetype size) {
        // Checked before the append, so output never exceeds maxBytes; a total of exactly maxBytes
        // still passes.
        if (output.size() + size > maxBytes) {
            throw FormatError("gzip: inflates to more than " + std::to_string(maxBytes) + " bytes");
        }
        output.append(block, size);
    });
    return output;
}

}  // namespace varnek::gzip_stream
