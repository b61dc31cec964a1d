#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace varnek {

struct JmaColorTone;

// What the phone-station views share.
namespace local_station_views {

// The class code of a realtime intensity ("0", "1" ... "4", "5-", "5+", "6-", "6+", "7");
// none below -0.5 or for a value that is not a number.
std::optional<QString> intensityClass(double intensity);

// The palette tone of intensityClass ("0" takes the tone of "1-"); null without a class.
const JmaColorTone* intensityTone(double intensity);

// Puts the address on the clipboard and, while view is still shown, says so in a short
// message at the bottom of its window.
void copyUrl(QWidget& view, const QString& url);

}  // namespace local_station_views
}  // namespace varnek
