/*
 * Maps one bulletin object of the feed onto a TsunamiAlert. tsunamiAlertFromFeed reads the
 * top-level members itself and passes each entry of "areas" and "stations" to its own reader, so a
 * fault in one entry fails the whole bulletin. Reads whose result is not stored still check the
 * member and belong to the accepted format. Times come in two forms: "issueTime" and the arrival
 * times stay the feed's text, while "reportedAt" is parsed.
 */
#include "services/bulletins/tsunami_alert_wire.h"

#include <nlohmann/json.hpp>

#include "io/json/json_members.h"
#include "services/bulletins/feed_records.h"

namespace varnek::tsunami_alert_wire {

namespace {

using nlohmann::json;
namespace jm = json_members;

// An area checks more than it keeps: "code", "kindCode", "lastKind", "firstWave", "maxHeightTime"
// and "revised" must be present as text, though TsunamiAreaInfo gets none of them.
TsunamiAreaInfo tsunamiAreaInfoFromFeed(const json& object) {
    TsunamiAreaInfo area;
    area.name = jm::requireText(object, "name");
    jm::requireText(object, "code");
    area.kind = jm::requireText(object, "kind");
    jm::requireText(object, "kindCode");
    jm::requireText(object, "lastKind");
    area.section = jm::requireText(object, "section");
    area.grade = jm::optionalText(object, "grade");
    area.arrivalTime = jm::requireText(object, "arrivalTime");
    area.arrivalCondition = jm::requireText(object, "arrivalCondition");
    jm::requireText(object, "firstWave");
    area.maxHeight = jm::optionalNumber(object, "maxHeight");
    area.maxHeightText = jm::requireText(object, "maxHeightText");
    area.maxHeightCondition = jm::requireText(object, "maxHeightCondition");
    jm::requireText(object, "maxHeightTime");
    area.maxHeightUnit = jm::requireText(object, "maxHeightUnit");
    jm::requireText(object, "revised");
    return area;
}

// Unlike an area, a station keeps every member it reads, among them the code and the first wave
// that the area reader drops.
TsunamiStationInfo tsunamiStationInfoFromFeed(const json& object) {
    TsunamiStationInfo station;
    station.name = jm::requireText(object, "name");
    station.code = jm::requireText(object, "code");
    station.areaName = jm::requireText(object, "areaName");
    station.areaCode = jm::requireText(object, "areaCode");
    station.sensor = jm::requireText(object, "sensor");
    station.arrivalTime = jm::requireText(object, "arrivalTime");
    station.arrivalCondition = jm::requireText(object, "arrivalCondition");
    station.firstWave = jm::requireText(object, "firstWave");
    station.maxHeight = jm::optionalNumber(object, "maxHeight");
    station.maxHeightText = jm::requireText(object, "maxHeightText");
    station.maxHeightCondition = jm::requireText(object, "maxHeightCondition");
    station.maxHeightTime = jm::requireText(object, "maxHeightTime");
    station.maxHeightUnit = jm::requireText(object, "maxHeightUnit");
    // The current height comes with its own text and condition but without a unit member, unlike
    // the maximum height above.
    station.currentHeight = jm::optionalNumber(object, "currentHeight");
    station.currentHeightText = jm::requireText(object, "currentHeightText");
    station.currentCondition = jm::requireText(object, "currentCondition");
    station.revised = jm::requireText(object, "revised");
    station.offshore = jm::requireBoolean(object, "offshore");
    return station;
}

}  // namespace

TsunamiAlert tsunamiAlertFromFeed(const json& object) {
    TsunamiAlert alert;
    alert.eventId = jm::requireText(object, "eventId");
    alert.headline = jm::requireText(object, "headline");
    alert.regions = jm::requireTextList(object, "regions");
    alert.issueTime = jm::requireText(object, "issueTime");
    alert.cancelled = jm::requireBoolean(object, "cancelled");
    alert.source = jm::requireText(object, "source");
    alert.level = jm::requireText(object, "level");
    alert.drill = jm::requireBoolean(object, "drill");
    alert.kind = jm::requireText(object, "kind");
    alert.infoType = jm::requireText(object, "infoType");
    alert.headlineText = jm::requireText(object, "headlineText");
    alert.serial = jm::requireInteger(object, "serial");
    alert.areas = feed_records::objectsOf(object, "areas", "areas[]", tsunamiAreaInfoFromFeed);
    alert.stations =
        feed_records::objectsOf(object, "stations", "stations[]", tsunamiStationInfoFromFeed);
    alert.comments = jm::requireTextList(object, "comments");
    // The magnitude is text in this form, not a number as in the NOAA messages, so a JSON number
    // here fails the bulletin.
    alert.magnitude = jm::requireText(object, "magnitude");
    alert.hypocenter = jm::requireText(object, "hypocenter");
    alert.editorialOffice = jm::requireText(object, "editorialOffice");
    jm::requireText(object, "documentUrl");
    alert.reportedAt = jm::optionalUtcTime(object, "reportedAt");
    // The end of validity is not passed on to the alert, but a malformed one still fails the
    // bulletin.
    jm::optionalUtcTime(object, "validUntil");
    return alert;
}

}  // namespace varnek::tsunami_alert_wire
