#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// A position on the map in degrees, latitude first, as plugins send them.
struct PluginPoint {
    double lat = 0.0;
    double lon = 0.0;

    bool operator==(const PluginPoint&) const = default;
};

// Plugin JSON, decoded with its members in the order written (ordered_json_reader): some lists
// are built in that order.
using PluginJson = nlohmann::ordered_json;

// The value helpers every reader of plugin JSON uses.
namespace plugin_protocol {

// The member of an object, or JSON null when it is absent (a member whose value is null counts
// as absent anyway) or the value is no object.
const PluginJson& member(const PluginJson& object, const char* key);
// The first of the keys present, or JSON null when none is.
const PluginJson& firstMember(const PluginJson& object, std::initializer_list<const char*> keys);

// A JSON number, or a text that reads as a decimal real number once trimmed (optional sign,
// fraction and exponent, or the words "NaN" and "Infinity"); nothing for anything else. A text
// beyond a double's range reads as an infinity or zero.
std::optional<double> asDouble(const PluginJson& value);
// A JSON integer as it is, anything else as asDouble reads it, rounded half away from zero
// (2.5 gives 3, -2.5 gives -3). Not-a-number, the infinities and values beyond 64 bits fail
// with RangeError: the reader that asked fails.
std::optional<qint64> asInt(const PluginJson& value);
// The text form of the value (json_text::textForm), or the fallback for null.
QString asString(const PluginJson& value, const QString& fallback = {});
// The text forms of an array's elements; nothing for anything else.
QStringList textList(const PluginJson& value);
// The texts as a JSON array: what textList reads back.
PluginJson textArray(const QStringList& texts);
// The keys and the text forms of the values of an object's members; nothing for anything else.
QMap<QString, QString> textMap(const PluginJson& value);
// A JSON number's integer part, truncated toward zero and held within 64 bits (1.9 gives 1);
// nothing for anything else.
std::optional<qint64> truncatedInteger(const PluginJson& value);
// A colour as AARRGGBB: a JSON integer from 0 to 0xFFFFFFFF as it is (no alpha bits means
// transparent); a text, trimmed and without its "#" characters, that is a colour name (red,
// green, blue, yellow, orange, purple, white, black, grey, gray, transparent; any case), six hex
// digits (opaque) or eight (with alpha). Nothing for anything else.
std::optional<quint32> parseColor(const PluginJson& value);
// Points, latitude first: a text of "lat,lon" pairs parted by ";" or "|"; an array of
// [lat, lon] arrays or of objects with "lat"/"latitude" and "lon"/"lng"/"longitude". Pairs
// that do not read are skipped; anything else gives no points.
QList<PluginPoint> parsePoints(const PluginJson& value);

}  // namespace plugin_protocol

}  // namespace varnek
