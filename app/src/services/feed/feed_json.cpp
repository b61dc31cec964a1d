/*
 * Expands a compressed resource and parses it, through checks that run from cheap to costly:
 * declared size, base64url and gzip, exact length, UTF-8, nesting depth, then JSON, the first
 * failure throwing.
 */
#include "services/feed/feed_json.h"

#include <string>

#include "io/declared_bytes.h"
#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "io/json/json_depth.h"
#include "io/json/utf8_json.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::feed_json {
namespace {

[[noreturn]] void failLength() {
    throw FormatError("Resource length");
}

}  // namespace

nlohmann::json decodeFeedJson(const std::string& data, qint64 bytes) {
    if (bytes < 1 || bytes > kMaxExpandedBytes) {
        throw FormatError("Feed size");
    }
    DeclaredBytes sink{qsizetype(bytes)};
    gzip_stream::inflateInto(catalogBytes(QByteArrayView(data.data(), qsizetype(data.size()))),
                             [&sink](const char* block, qsizetype size) {
                                 // A short take means the block overruns the declared size;
                                 // throwing from the callback stops the inflation there.
                                 if (sink.take(block, size) < size) {
                                     failLength();
                                 }
                             });
    if (!sink.isFull()) {
        failLength();
    }
    utf8_json::requireUtf8(sink.bytes(), "Feed resource");
    const QByteArray& text = sink.bytes();
    // Measured on the raw text, so over-deep nesting is refused before the parser builds any
    // value.
    if (!json_depth::within(std::string_view(text.constData(), std::size_t(text.size())))) {
        throw FormatError("Feed resource nests too deeply");
    }
    nlohmann::json value =
        nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    // Parsing runs without exceptions, so a syntax error shows only as a discarded value.
    if (value.is_discarded()) {
        throw FormatError("Feed resource is not JSON");
    }
    return value;
}

}  // namespace varnek::feed_json
