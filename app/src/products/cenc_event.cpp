/*
 * Turns one CENC feed object into an event and words it for display. Parsing stops at the first
 * member that fails its check, so no half-filled event is returned. The text methods then work
 * from the stored fields, with a fixed word where depth or magnitude is absent.
 */
#include "products/cenc_event.h"

#include <nlohmann/json.hpp>

#include "geo_names/epicenter_regions.h"
#include "io/json/json_members.h"
#include "models/calendar_text.h"
#include "texts/formatting.h"

namespace varnek {

namespace {

constexpr int kBeijingOffsetHours = 8;

}  // namespace

CencEvent CencEvent::fromFeed(const nlohmann::json& json) {
    using namespace json_members;
    requireObject(json, "CENC event");
    CencEvent event;
    event.id = requireInteger(json, "id");
    // The shift to Beijing time happens once, here; the time texts print the stored fields and
    // must not add it again.
    event.originAt = requireUtcTime(json, "originAt", kBeijingOffsetHours);
    event.location = requireText(json, "location");
    event.latitude = requireNumber(json, "latitude");
    event.longitude = requireNumber(json, "longitude");
    event.depthKm = optionalNumber(json, "depthKm");
    event.magnitude = optionalNumber(json, "magnitude");
    requireText(json, "magType");  // checked, not kept
    return event;
}

QString CencEvent::depthText() const {
    // Presence is tested, not the value, so a depth of 0 is still written as kilometres.
    return depthKm ? formatting::formatNumber(*depthKm) + QStringLiteral(" km")
                   : QStringLiteral("不明");
}

QString CencEvent::magnitudeText() const {
    return magnitude ? u'M' + formatting::formatNumber(*magnitude) : QStringLiteral("不明");
}

QString CencEvent::timeText() const {
    return calendar_text::monthDayMinute(originAt);
}

QString CencEvent::fullTimeText() const {
    return calendar_text::dateSecond(originAt);
}

QString CencEvent::placeName(EpicenterRegions& regions) const {
    return regions.label(latitude, longitude, location);
}

QString CencEvent::toString() const {
    return QStringLiteral("CencEvent(%1, %2, %3)")
        .arg(QString::number(id), location, magnitudeText());
}

}  // namespace varnek
