#pragma once

#include <QString>

#include "texts/localized_text.h"

namespace varnek {

struct Settings;
struct WizardStrings;

// What the location step of the setup wizard says about the home point being typed.
namespace wizard_location {

enum class Axis { latitude, longitude };

// Both coordinates, trimmed, read as numbers; their range is not looked at.
bool isSet(const Settings& draft);

// The status line: the place name, or "(lat, lon)" when it is empty, then "（lat, lon）",
// all as typed; the no-location text while the location is not set.
QString statusText(const Settings& draft, const WizardStrings& strings);

// The note under a coordinate field: empty for an empty text and for a number within
// -90..90 (latitude) or -180..180 (longitude); else what the field should hold.
QString coordinateNote(const QString& typed, Axis axis, TextLanguage language);

}  // namespace wizard_location
}  // namespace varnek
