/*
 * Reads one bulletin object of the JSON feed into the same JmaXmlReport that the XML parser fills.
 * Members are taken one by one through checking helpers, so a malformed object fails with an error
 * and no half-filled report is returned. Some members are checked although the report has no place
 * for them.
 */
#include "services/bulletins/jma/jma_xml_report_wire.h"

#include <nlohmann/json.hpp>

#include "io/json/json_members.h"
#include "services/bulletins/feed_records.h"

namespace varnek::jma_xml_report_wire {

namespace {

using nlohmann::json;
namespace jm = json_members;

// The braces evaluate in written order, so of several bad members the first one, from name to
// intensity, is the one reported.
JmaXmlStationObservation jmaXmlStationObservationFromFeed(const json& object) {
    return JmaXmlStationObservation{
        .name = jm::requireText(object, "name"),
        .code = jm::requireText(object, "code"),
        .intensity = jm::requireText(object, "intensity"),
    };
}

// The track is only checked: the reports carry no path.
void checkTrack(const json& object) {
    // An empty track passes, but the member itself must be there and be an array.
    for (const json& point : jm::requireArray(object, "track")) {
        jm::requireObject(point, "track[]");
        jm::requireNumber(point, "lat");
        jm::requireNumber(point, "lon");
    }
}

}  // namespace

// The calls for id, documentUrl and volcano drop their results on purpose: they hold the feed to
// its format and store nothing.
JmaXmlReport jmaXmlReportFromFeed(const json& object) {
    JmaXmlReport report;
    jm::requireText(object, "id");
    report.title = jm::requireText(object, "title");
    report.infoKind = jm::requireText(object, "infoKind");
    report.infoType = jm::requireText(object, "infoType");
    report.reportTime = jm::requireText(object, "reportTime");
    report.headline = jm::requireText(object, "headline");
    report.category = feed_records::requireEnum<JmaXmlReportCategory>(object, "category");
    report.eventId = jm::requireText(object, "eventId");
    report.serial = jm::requireInteger(object, "serial");
    report.facts = jm::requireTextList(object, "facts");
    report.areas = jm::requireTextList(object, "areas");
    report.areaCodes = jm::requireTextList(object, "areaCodes");
    report.comments = jm::requireTextList(object, "comments");
    jm::requireText(object, "documentUrl");
    // These four go through optionalNumber, unlike the required members around them, since a
    // bulletin may have no position or magnitude.
    report.latitude = jm::optionalNumber(object, "latitude");
    report.longitude = jm::optionalNumber(object, "longitude");
    report.depthKm = jm::optionalNumber(object, "depthKm");
    report.magnitude = jm::optionalNumber(object, "magnitude");
    report.maxIntensity = jm::requireText(object, "maxIntensity");
    jm::requireText(object, "volcano");
    report.originTime = jm::requireText(object, "originTime");
    checkTrack(object);
    const json& stations = jm::requireArray(object, "stations");
    report.stations.reserve(qsizetype(stations.size()));
    for (const json& station : stations) {
        // The object check comes first, so a station entry of another type is reported as
        // "stations[]" before its members are looked up.
        report.stations.append(
            jmaXmlStationObservationFromFeed(jm::requireObject(station, "stations[]")));
    }
    return report;
}

}  // namespace varnek::jma_xml_report_wire
