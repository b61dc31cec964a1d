/*
 * Decides what the location step says about typed coordinates. Both statusText and coordinateNote
 * rest on typedNumber, so they agree on what counts as a number; only coordinateNote also checks
 * the range. Nothing here keeps state: each answer comes from the arguments alone.
 */
#include "ui/settings/setup_wizard_location.h"

#include <optional>

#include "config/settings.h"
#include "texts/wizard_strings.h"

namespace varnek::wizard_location {
namespace {

constexpr LocalizedText kLatitudeNote{
    u"纬度应为 -90 到 90 之间的数字", u"Latitude must be a number from -90 to 90",
    u"緯度は -90 から 90 の数値で入力してください", u"위도는 -90에서 90 사이의 숫자여야 합니다"};
constexpr LocalizedText kLongitudeNote{u"经度应为 -180 到 180 之间的数字",
                                       u"Longitude must be a number from -180 to 180",
                                       u"経度は -180 から 180 の数値で入力してください",
                                       u"경도는 -180에서 180 사이의 숫자여야 합니다"};

std::optional<double> typedNumber(const QString& typed) {
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

bool isSet(const Settings& draft) {
    return typedNumber(draft.localLat).has_value() && typedNumber(draft.localLon).has_value();
}

QString statusText(const Settings& draft, const WizardStrings& strings) {
    if (!isSet(draft)) {
        return strings.locationMissing.toString();
    }
    const QString place = draft.localName.isEmpty()
                              ? u'(' + draft.localLat + QStringLiteral(", ") + draft.localLon + u')'
                              : draft.localName;
    return place + u'（' + draft.localLat + QStringLiteral(", ") + draft.localLon + u'）';
}

// A text of blanks alone is not empty, so it fails to parse and gets the note. A typed 95 exceeds
// the latitude limit of 90 but passes as a longitude.
QString coordinateNote(const QString& typed, Axis axis, TextLanguage language) {
    if (typed.isEmpty()) {
        return {};
    }
    const double limit = axis == Axis::latitude ? 90.0 : 180.0;
    const std::optional<double> value = typedNumber(typed);
    // NaN fails the comparison, so it gets the note too.
    if (value.has_value() && *value >= -limit && *value <= limit) {
        return {};
    }
    return (axis == Axis::latitude ? kLatitudeNote : kLongitudeNote).in(language).toString();
}

}  // namespace varnek::wizard_location
