#pragma once

#include <QString>

#include <optional>

#include "texts/localized_text.h"

class QColor;
class QLabel;
class QWidget;

namespace varnek {

struct JmaColorTone;

// What the phone-station views share.
namespace local_station_views {

// The title of the page and of the map card.
inline constexpr LocalizedText kTitle{u"本地测站", u"Local stations", u"ローカル観測点",
                                      u"로컬 관측소"};

// The class code of a realtime intensity ("0", "1" ... "4", "5-", "5+", "6-", "6+", "7");
// none below -0.5 or for a value that is not a number.
std::optional<QString> intensityClass(double intensity);

// The palette tone of intensityClass ("0" takes the tone of "1-"); null without a class.
const JmaColorTone* intensityTone(double intensity);

// Puts the address on the clipboard and, while view is still shown, says so in a short
// message at the bottom of its window.
void copyLocalStationUrl(QWidget& view, const QString& url);

// A label of the application's font in a colour at a pixel size. Its text is plain, so what a
// phone names itself shows as typed.
QLabel* plainLabel(QWidget* parent, const QColor& color, double pixelSize, bool bold = false);

}  // namespace local_station_views
}  // namespace varnek
