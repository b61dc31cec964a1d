/*
 * Names the scopes of the weather frame lists and decodes their JSON. framesFromFeed walks the
 * list and gives each frame either a tile source with its zoom or a set of embedded images,
 * throwing at the first value that breaks the rules. imageTextBytes walks the same structure but
 * skips whatever has the wrong shape, so a caller can weigh the images before choosing where to
 * decode them.
 */
#include "services/products/weather/wx_frames_wire.h"

#include <algorithm>
#include <limits>
#include <string>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/bulletins/feed_records.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::wx_frames_wire {
namespace {

using nlohmann::json;
namespace jm = json_members;

constexpr int kFewestFrames = 1;
constexpr int kMostFrames = 72;
constexpr QStringView kTileSourcePrefix = u"wx-";

WxImage imageFromFeed(const json& object) {
    // The text is decoded from the JSON's own bytes: an image runs to megabytes.
    const json* text = jm::memberOf(object, "bytes");
    if (text == nullptr) {
        throw TypeError("bytes is missing");
    }
    // Checked first because get_ref on a value that is no string throws the JSON library's own
    // exception instead of a TypeError.
    if (!text->is_string()) {
        throw TypeError("bytes is not a text");
    }
    // A reference, not a copy; the view built on it is valid only while the JSON object lives.
    const std::string& base64 = text->get_ref<const std::string&>();
    WxImage image;
    image.bytes = standardBase64Bytes(QByteArrayView(base64.data(), qsizetype(base64.size())));
    image.south = jm::requireNumber(object, "south");
    image.west = jm::requireNumber(object, "west");
    image.north = jm::requireNumber(object, "north");
    image.east = jm::requireNumber(object, "east");
    return image;
}

// Refuses a zoom that does not fit an int, since narrowing alone could turn 4294967297 into a
// plausible 1.
int requireZoom(const json& object) {
    const qint64 zoom = jm::requireInteger(object, "zoom");
    if (zoom < std::numeric_limits<int>::min() || zoom > std::numeric_limits<int>::max()) {
        throw RangeError("zoom is out of range");
    }
    return int(zoom);
}

}  // namespace

// The clamp means a count of 0 asks for 1 frame and a count of 100 for 72, as in
// "weather.nowcast.72".
QString weatherScope(const QString& kind, int frameCount, bool refresh) {
    QString scope = QStringLiteral("weather.%1.%2")
                        .arg(kind)
                        .arg(std::clamp(frameCount, kFewestFrames, kMostFrames));
    if (refresh) {
        scope += QStringLiteral(".refresh");
    }
    return scope;
}

WxFrame frameFromFeed(const json& object) {
    WxFrame frame;
    frame.time = jm::requireUtcTime(object, "at");
    const json* source = jm::memberOf(object, "tileSource");
    if (source != nullptr && source->is_string()) {
        const QString id = QString::fromStdString(source->get<std::string>());
        // Only a source starting with "wx-" makes a tile frame, which then must have a zoom and
        // whose images are not looked at. A source with another prefix, or one that is no text,
        // falls through to the images.
        if (id.startsWith(kTileSourcePrefix)) {
            frame.tileSource = id;
            frame.zoom = requireZoom(object);
            return frame;
        }
    }
    frame.images = feed_records::objectsOf(object, "images", "images", imageFromFeed);
    return frame;
}

WxFrames framesFromFeed(const std::optional<json>& data) {
    const json& object = feed_records::objectFromFeed(data);
    WxFrames frames;
    frames.frames = feed_records::objectsOf(object, "frames", "frames", frameFromFeed);
    if (frames.frames.isEmpty()) {
        throw FormatError("frames is empty");
    }
    frames.attribution = jm::requireText(object, "attribution");
    return frames;
}

// Counts the base64 text as it stands, not the decoded image: 1048576 characters hold about 786432
// bytes. Malformed parts add nothing and raise no error, because refusing them is left to
// framesFromFeed.
qsizetype imageTextBytes(const std::optional<json>& data) {
    qsizetype bytes = 0;
    if (!data) {
        return bytes;
    }
    // find() answers end() for a value that is no object as well.
    const auto frames = data->find("frames");
    if (frames == data->end() || !frames->is_array()) {
        return bytes;
    }
    for (const json& frame : *frames) {
        const auto images = frame.find("images");
        if (images == frame.end() || !images->is_array()) {
            continue;
        }
        for (const json& image : *images) {
            const auto text = image.find("bytes");
            if (text != image.end() && text->is_string()) {
                bytes += qsizetype(text->get_ref<const std::string&>().size());
            }
        }
    }
    return bytes;
}

}  // namespace varnek::wx_frames_wire
