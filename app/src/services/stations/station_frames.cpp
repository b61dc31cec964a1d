#include "services/stations/station_frames.h"

#include <QByteArray>

#include <cstring>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "io/json_members.h"
#include "io/utf8_json.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::station_frames {
namespace {

// Collects the inflated frame into a buffer of the declared size, so that a stream
// that would grow past it is stopped before it costs more memory.
class StationBytes {
public:
    explicit StationBytes(qsizetype size) : m_buffer(size, Qt::Uninitialized) {}

    void add(const char* block, qsizetype size) {
        if (size > m_buffer.size() - m_filled) {
            throw FormatError("Station frame exceeds declared size");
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

}  // namespace

nlohmann::json unpack(const nlohmann::json& data) {
    json_members::requireObject(data, "Station frame");
    const qint64 size = json_members::requireInteger(data, "size");
    const nlohmann::json* text = json_members::memberOf(data, "gzip");
    if (text == nullptr || !text->is_string()) {
        throw TypeError("gzip is not a text");
    }
    const std::string& base64 = text->get_ref<const std::string&>();
    if (size < 1 || size > kMaxFrameBytes || qint64(base64.size()) > kMaxFrameTextChars) {
        throw FormatError("Invalid station frame size");
    }
    StationBytes sink{qsizetype(size)};
    gzip_stream::inflateInto(
        standardBase64Bytes(QByteArrayView(base64.data(), qsizetype(base64.size()))),
        [&sink](const char* block, qsizetype blockSize) { sink.add(block, blockSize); });
    if (!sink.isFull()) {
        throw FormatError("Station frame size mismatch");
    }
    return utf8_json::decodeObject(sink.bytes(), "Station frame");
}

}  // namespace varnek::station_frames
