/*
 * Unpacks a live resource in stages: the members and limits are checked, the base64 text is
 * decoded, and the inflated blocks flow into a buffer bounded by the declared size, which is then
 * parsed as a JSON object.
 */
#include "services/stations/station_frames.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "io/declared_bytes.h"
#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "io/json/json_members.h"
#include "io/json/utf8_json.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::station_frames {

nlohmann::json unpack(const nlohmann::json& data) {
    json_members::requireObject(data, "Station frame");
    const qint64 size = json_members::requireInteger(data, "size");
    const nlohmann::json* text = json_members::memberOf(data, "gzip");
    if (text == nullptr || !text->is_string()) {
        throw TypeError("gzip is not a text");
    }
    const std::string& base64 = text->get_ref<const std::string&>();
    // Four base64 characters carry three bytes, so the text limit of 3'145'728 characters admits
    // at most 2'359'296 compressed bytes.
    if (size < 1 || size > kMaxFrameBytes || qint64(base64.size()) > kMaxFrameTextChars) {
        throw FormatError("Invalid station frame size");
    }
    // A stream that would grow past the declared size is stopped before it costs more memory.
    DeclaredBytes sink{qsizetype(size)};
    gzip_stream::inflateInto(
        standardBase64Bytes(QByteArrayView(base64.data(), qsizetype(base64.size()))),
        [&sink](const char* block, qsizetype blockSize) {
            if (sink.take(block, blockSize) < blockSize) {
                throw FormatError("Station frame exceeds declared size");
            }
        });
    // The check in the callback sees only excess; a stream that ends too early is caught here.
    if (!sink.isFull()) {
        throw FormatError("Station frame size mismatch");
    }
    return utf8_json::decodeObject(sink.bytes(), "Station frame");
}

}  // namespace varnek::station_frames
