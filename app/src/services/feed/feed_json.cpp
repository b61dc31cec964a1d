#include "services/feed/feed_json.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "io/format_error.h"
#include "io/utf8_json.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::feed_json {
namespace {

[[noreturn]] void failLength() {
    throw FormatError("Resource length");
}

// A byte sink over a buffer allocated once at the declared size.
class ResourceBytes {
public:
    explicit ResourceBytes(qsizetype size) : m_buffer(size, Qt::Uninitialized) {}

    void add(const char* block, qsizetype size) {
        if (size > m_buffer.size() - m_filled) {
            failLength();
        }
        std::memcpy(m_buffer.data() + m_filled, block, size_t(size));
        m_filled += size;
    }
    bool isFull() const { return m_filled == m_buffer.size(); }
    const QByteArray& bytes() const { return m_buffer; }

private:
    QByteArray m_buffer;
    qsizetype m_filled = 0;
};

void inflateInto(const QByteArray& gzipped, ResourceBytes& sink) {
    if (gzipped.size() > qsizetype(std::numeric_limits<uInt>::max())) {
        throw FormatError("gzip: input too large");
    }
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        throw FormatError("gzip: cannot start the decoder");
    }
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.constData()));
    stream.avail_in = uInt(gzipped.size());
    char block[64 * 1024];
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        const int status = inflate(&stream, Z_NO_FLUSH);
        sink.add(block, qsizetype(sizeof block - stream.avail_out));
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                return;
            }
            // Another gzip member follows.
            inflateReset(&stream);
        } else if (status == Z_BUF_ERROR) {
            throw FormatError("gzip: unexpected end of data");
        } else if (status != Z_OK) {
            throw FormatError(std::string("gzip: ") + (stream.msg ? stream.msg : "invalid data"));
        }
    }
}

}  // namespace

nlohmann::json decodeFeedJson(const std::string& data, qint64 bytes) {
    if (bytes < 1 || bytes > kMaxExpandedBytes) {
        throw FormatError("Feed size");
    }
    ResourceBytes sink{qsizetype(bytes)};
    inflateInto(catalogBytes(QByteArrayView(data.data(), qsizetype(data.size()))), sink);
    if (!sink.isFull()) {
        failLength();
    }
    utf8_json::requireUtf8(sink.bytes(), "Feed resource");
    const QByteArray& text = sink.bytes();
    nlohmann::json value =
        nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (value.is_discarded()) {
        throw FormatError("Feed resource is not JSON");
    }
    return value;
}

}  // namespace varnek::feed_json
