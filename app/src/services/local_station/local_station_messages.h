#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace varnek {

class LocalStationProcessor;

// What the phone page sends over its WebSocket, applied to the processor. Every message is one
// JSON object whose "type" says what it is; anything else is ignored, as are invalid numbers.
namespace local_station_messages {

// Longer texts are not read at all.
inline constexpr qsizetype kLongestText = 65'536;

// A JSON number, or any other value whose text form is a decimal number; finite or nothing.
std::optional<double> numberOf(const QJsonValue& value);

// Applies one text message; whether it changed what listeners see.
bool apply(LocalStationProcessor& processor, const QString& text);

}  // namespace local_station_messages
}  // namespace varnek
