/*
 * Turns parsed tsunami alerts and earthquake or volcano reports into JSON objects whose keys keep
 * the order written here. reportJson and alertJson first build their nested lists, then the outer
 * object, passing most values through small helpers. Those helpers decide how special values look,
 * so that absent, empty and non-finite stay distinguishable in the output. Nothing is kept between
 * calls, and the records are only read.
 */
#include "record_json.h"

#include <cmath>
#include <optional>

#include "clock/iso_time.h"
#include "io/enum_names.h"

namespace varnek::jmaxml_dump {
namespace {

using Json = nlohmann::ordered_json;

// An empty or null QString becomes "", not null; a field that can be absent goes through
// optionalText instead.
Json text(const QString& value) {
    return value.toStdString();
}

// Starts from an explicit array because a default Json is null: an empty list is written as [].
Json texts(const QStringList& values) {
    Json list = Json::array();
    for (const QString& value : values) {
        list.push_back(value.toStdString());
    }
    return list;
}

// The non-finite cases must be caught here, since the library's dump writes such numbers as null,
// which would look the same as an absent value. A plain double converts to the optional and takes
// the same path.
Json number(std::optional<double> value) {
    if (!value) {
        return nullptr;
    }
    if (std::isnan(*value)) {
        return "NaN";
    }
    if (std::isinf(*value)) {
        return *value > 0 ? "Infinity" : "-Infinity";
    }
    return *value;
}

// Json(nullptr) is spelled out so that both branches of the conditional have one type.
Json optionalText(const std::optional<QString>& value) {
    return value ? text(*value) : Json(nullptr);
}

// A braced list of pairs that each start with a string becomes an object, and ordered_json keeps
// the pairs as listed where plain json would sort them by key. Moving a line therefore changes the
// output.
Json areaJson(const TsunamiAreaInfo& area) {
    return Json{{"name", text(area.name)},
                {"kind", text(area.kind)},
                {"section", text(area.section)},
                {"grade", optionalText(area.grade)},
                {"arrivalTime", text(area.arrivalTime)},
                {"arrivalCondition", text(area.arrivalCondition)},
                {"maxHeight", number(area.maxHeight)},
                {"maxHeightText", text(area.maxHeightText)},
                {"maxHeightCondition", text(area.maxHeightCondition)},
                {"maxHeightUnit", text(area.maxHeightUnit)}};
}

// Heights go out as a number and as text, independently: when maxHeight is null, maxHeightText
// still carries whatever the record holds.
Json stationJson(const TsunamiStationInfo& station) {
    return Json{{"name", text(station.name)},
                {"code", text(station.code)},
                {"areaName", text(station.areaName)},
                {"areaCode", text(station.areaCode)},
                {"sensor", text(station.sensor)},
                {"arrivalTime", text(station.arrivalTime)},
                {"arrivalCondition", text(station.arrivalCondition)},
                {"firstWave", text(station.firstWave)},
                {"maxHeight", number(station.maxHeight)},
                {"maxHeightText", text(station.maxHeightText)},
                {"maxHeightCondition", text(station.maxHeightCondition)},
                {"maxHeightTime", text(station.maxHeightTime)},
                {"maxHeightUnit", text(station.maxHeightUnit)},
                {"currentHeight", number(station.currentHeight)},
                {"currentHeightText", text(station.currentHeightText)},
                {"currentCondition", text(station.currentCondition)},
                {"revised", text(station.revised)},
                {"offshore", station.offshore}};
}

}  // namespace

// The station list is built up front and moved into the result, so it must not be used after the
// return expression. Without stations it is [], not null.
Json reportJson(const JmaXmlReport& report) {
    Json stations = Json::array();
    for (const JmaXmlStationObservation& station : report.stations) {
        stations.push_back(Json{{"name", text(station.name)},
                                {"code", text(station.code)},
                                {"intensity", text(station.intensity)}});
    }
    // The category is written by its name, so renumbering the enum leaves the output as it is.
    // Coordinates, depth and magnitude pass through number and can come out as null or as a text
    // such as "NaN".
    return Json{{"title", text(report.title)},
                {"infoKind", text(report.infoKind)},
                {"infoType", text(report.infoType)},
                {"reportTime", text(report.reportTime)},
                {"headline", text(report.headline)},
                {"category", text(enumName(report.category).toString())},
                {"eventId", text(report.eventId)},
                {"serial", report.serial},
                {"facts", texts(report.facts)},
                {"areas", texts(report.areas)},
                {"areaCodes", texts(report.areaCodes)},
                {"comments", texts(report.comments)},
                {"latitude", number(report.latitude)},
                {"longitude", number(report.longitude)},
                {"depthKm", number(report.depthKm)},
                {"magnitude", number(report.magnitude)},
                {"maxIntensity", text(report.maxIntensity)},
                {"originTime", text(report.originTime)},
                {"stations", std::move(stations)}};
}

// Areas and stations each get an object of their own, in the order of the alert; either list may
// be empty.
Json alertJson(const TsunamiAlert& alert) {
    Json areas = Json::array();
    for (const TsunamiAreaInfo& area : alert.areas) {
        areas.push_back(areaJson(area));
    }
    Json stations = Json::array();
    for (const TsunamiStationInfo& station : alert.stations) {
        stations.push_back(stationJson(station));
    }
    // Here magnitude is a text, while reportJson writes a number under the same key, so a reader
    // must tell the two records apart first. reportedAt is formatted from its epoch milliseconds,
    // or null when absent; issueTime is passed on as the text it already is.
    return Json{{"eventId", text(alert.eventId)},
                {"headline", text(alert.headline)},
                {"regions", texts(alert.regions)},
                {"issueTime", text(alert.issueTime)},
                {"cancelled", alert.cancelled},
                {"source", text(alert.source)},
                {"level", text(alert.level)},
                {"drill", alert.drill},
                {"kind", text(alert.kind)},
                {"infoType", text(alert.infoType)},
                {"headlineText", text(alert.headlineText)},
                {"serial", alert.serial},
                {"areas", std::move(areas)},
                {"stations", std::move(stations)},
                {"comments", texts(alert.comments)},
                {"magnitude", text(alert.magnitude)},
                {"hypocenter", text(alert.hypocenter)},
                {"editorialOffice", text(alert.editorialOffice)},
                {"reportedAt", alert.reportedAt
                                   ? text(iso_time::format(alert.reportedAt->toMSecsSinceEpoch()))
                                   : Json(nullptr)}};
}

}  // namespace varnek::jmaxml_dump
