/*
 * Builds the JSON input of a search from a query, filling an ordered object so that the members
 * keep the order in which they are assigned. Both times pass through wallClockMinute, so a query
 * with an invalid bound throws and gives no input at all.
 */
#include "services/products/jma_shindo/jma_shindo_input.h"

#include "io/enum_names.h"
#include "io/format_error.h"

namespace varnek::jma_shindo_input {
namespace {

nlohmann::ordered_json codeList(const QStringList& codes) {
    // Created as an array, so an empty list is written as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& code : codes) {
        list.push_back(code.toStdString());
    }
    return list;
}

nlohmann::ordered_json polygonList(const QList<LatLng>& polygon) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LatLng& point : polygon) {
        // The braced pair becomes a nested array, latitude first: a point at 35.5, 139.5 is added
        // as [35.5,139.5].
        list.push_back({point.latitude, point.longitude});
    }
    return list;
}

}  // namespace

QString wallClockMinute(const QDateTime& time) {
    if (!time.isValid()) {
        throw FormatError("search time is not a valid date-time");
    }
    // Seconds are cut off, not rounded: 23:59:59 gives 23:59.
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

nlohmann::ordered_json queryInput(const JmaShindoQuery& query) {
    nlohmann::ordered_json input;
    input["from"] = wallClockMinute(query.from).toStdString();
    input["to"] = wallClockMinute(query.to).toStdString();
    input["magnitude"] = {query.minMag, query.maxMag};
    input["depth"] = {query.minDepth, query.maxDepth};
    input["epicenters"] = codeList(query.epicenters);
    input["prefectures"] = codeList(query.prefectures);
    input["cities"] = codeList(query.cities);
    input["stations"] = codeList(query.stations);
    input["polygon"] = polygonList(query.polygon);
    input["sort"] = enumName(query.sort).toString().toStdString();
    input["comp"] = enumName(query.comp).toString().toStdString();
    input["obsInt"] = query.obsInt.toStdString();
    input["maxInt"] = query.maxInt.toStdString();
    return input;
}

}  // namespace varnek::jma_shindo_input
