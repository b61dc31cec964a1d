/*
 * Converts the feed's JSON into the records of the intensity database. Each resource reader first
 * obtains the top-level object, then reads its lists through optionalObjects, which applies one
 * record reader to each item. Times go through jstWallTime, which answers nothing for an
 * unreadable text where most other bad values throw. Since a throw in one record passes through
 * the list and the resource reader, a single bad record costs the whole answer.
 */
#include "services/products/jma_shindo/jma_shindo_wire.h"

#include <QTimeZone>

#include <algorithm>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "products/jma/jma_shindo_codes.h"
#include "services/bulletins/feed_records.h"

namespace varnek::jma_shindo_wire {
namespace {

using nlohmann::json;
namespace jm = json_members;

constexpr int kJstOffsetSeconds = 9 * 3600;
// "YYYY-MM-DD": a zone designator can only follow the date.
constexpr qsizetype kDateLength = 10;

// The objects of a list member that may be absent or null (no records).
template <typename Reader>
auto optionalObjects(const json& object, const char* key, Reader&& read)
    -> QList<decltype(read(std::declval<const json&>()))> {
    QList<decltype(read(std::declval<const json&>()))> records;
    const json* items = jm::memberOf(object, key);
    if (items == nullptr) {
        return records;
    }
    if (!items->is_array()) {
        throw TypeError(std::string(key) + " is not a list");
    }
    records.reserve(qsizetype(items->size()));
    for (const json& item : *items) {
        // An item that is not an object, or that its reader refuses, ends the whole read; it is
        // not skipped.
        records.append(read(jm::requireObject(item, key)));
    }
    return records;
}

bool hasZone(const QString& text) {
    // Searching from index 10 passes over the hyphens of the date itself: "2024-01-02T03:04" has
    // no zone, while "2024-01-02T03:04-05:00" has one at index 16.
    return text.endsWith(u'Z') || text.indexOf(u'+', kDateLength) >= 0 ||
           text.indexOf(u'-', kDateLength) >= 0;
}

// Known class codes in the scale's order, any other key after them in text order.
bool beforeInScale(const QPair<QString, qint64>& a, const QPair<QString, qint64>& b) {
    const std::optional<qsizetype> rankA = jmaShindoRank(a.first);
    const std::optional<qsizetype> rankB = jmaShindoRank(b.first);
    if (rankA && rankB) {
        return *rankA < *rankB;
    }
    // Just one of the two is known here, and it goes first whichever side it stands on. Both call
    // orders therefore agree, which the sort relies on.
    if (rankA || rankB) {
        return bool(rankA);
    }
    return a.first < b.first;
}

JmaShindoCountRow countRowFromFeed(const json& object) {
    JmaShindoCountRow row;
    row.label = jm::requireText(object, "label");
    const json* counts = jm::memberOf(object, "counts");
    // A row without counts is an error, whereas an absent list of rows merely reads as no records.
    if (counts == nullptr) {
        throw TypeError("counts is missing");
    }
    jm::requireObject(*counts, "counts");
    row.counts.reserve(qsizetype(counts->size()));
    for (const auto& [code, number] : counts->items()) {
        row.counts.append({QString::fromStdString(code), jm::integerValue(number, "counts")});
    }
    // The JSON object yields its members in text order of their keys, so the order of the scale
    // has to be made here. Being stable, the sort keeps that text order between codes of equal
    // rank.
    std::stable_sort(row.counts.begin(), row.counts.end(), beforeInScale);
    row.total = jm::requireInteger(object, "total");
    return row;
}

JmaShindoArea areaFromFeed(const json& object) {
    return JmaShindoArea{jm::requireText(object, "code"), jm::requireText(object, "name")};
}

}  // namespace

std::optional<QDateTime> jstWallTime(QString text) {
    // A fixed offset of nine hours, so no daylight-saving rule applies to the results.
    static const QTimeZone jst(kJstOffsetSeconds);
    // The split further down accepts only "T" at this position, so "2024-01-02 03:04:05" is
    // brought into that form first.
    if (text.size() > kDateLength && text[kDateLength] == u' ') {
        text[kDateLength] = u'T';
    }
    if (hasZone(text)) {
        const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The instant stays the same and only its fields move: "2024-01-01T18:30:00Z" becomes
        // 03:30 on 2024-01-02.
        return instant.isValid() ? std::optional(instant.toTimeZone(jst)) : std::nullopt;
    }
    // Date and time are read apart, so that no local daylight-saving gap moves the fields; a
    // search answers thousands of them, and these readers are the fast ones.
    const QDate date =
        QDate::fromString(QStringView(text).first(std::min(text.size(), kDateLength)), Qt::ISODate);
    // A text that holds only a date leaves the time null, which is not valid, so "2024-01-02"
    // reads as nothing and not as midnight.
    const QTime time =
        text.size() > kDateLength + 1 && text[kDateLength] == u'T'
            ? QTime::fromString(QStringView(text).sliced(kDateLength + 1), Qt::ISODateWithMs)
            : QTime();
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, jst);
}

JmaShindoEvent eventFromFeed(const json& object) {
    JmaShindoEvent event;
    event.id = jm::requireText(object, "id");
    // A missing time is read as an empty text and gives nothing, so an event with an absent or
    // unreadable time is kept without one.
    event.timeJst = jstWallTime(jm::optionalText(object, "timeJst").value_or(QString()));
    event.name = jm::requireText(object, "name");
    event.latitude = jm::optionalNumber(object, "latitude");
    event.longitude = jm::optionalNumber(object, "longitude");
    event.magnitude = jm::optionalNumber(object, "magnitude");
    // Read for its check alone: the value is not kept, but one of the wrong type still fails the
    // record.
    jm::optionalNumber(object, "depthKm");
    event.depthRaw = jm::requireText(object, "depthRaw");
    // Also checked and not kept; unlike the depth number, it has to be present.
    jm::requireText(object, "magRaw");
    event.maxChar = jm::optionalText(object, "maxChar");
    event.areaMaxChar = jm::optionalText(object, "areaMaxChar");
    event.maxLabel = jm::requireText(object, "maxLabel");
    event.latText = jm::requireText(object, "latText");
    event.lonText = jm::requireText(object, "lonText");
    return event;
}

JmaShindoStation stationFromFeed(const json& object) {
    JmaShindoStation station;
    station.code = jm::requireText(object, "code");
    station.name = jm::requireText(object, "name");
    // A station must have its position, while an event may come without one.
    station.latitude = jm::requireNumber(object, "latitude");
    station.longitude = jm::requireNumber(object, "longitude");
    station.shindoChar = jm::requireText(object, "char");
    station.label = jm::requireText(object, "label");
    station.mark = jm::requireText(object, "mark");
    station.zIndex = jm::requireInteger(object, "zIndex");
    return station;
}

JmaShindoDetail detailFromFeed(const std::optional<json>& data) {
    const json& object = feed_records::objectFromFeed(data);
    JmaShindoDetail detail;
    detail.hypocenters = optionalObjects(object, "hypocenters", eventFromFeed);
    detail.stations = optionalObjects(object, "stations", stationFromFeed);
    return detail;
}

JmaShindoSearchResult searchResultFromFeed(const std::optional<json>& data) {
    const json& object = feed_records::objectFromFeed(data);
    JmaShindoSearchResult result;
    // Searches and counts share this reader, so either list may be absent.
    result.events = optionalObjects(object, "events", eventFromFeed);
    result.counts = optionalObjects(object, "counts", countRowFromFeed);
    result.summary = jm::requireTextList(object, "summary");
    result.error = jm::optionalText(object, "error");
    const auto truncated = object.find("truncated");
    // More lenient than the other members: a missing flag or one that is not a boolean counts as
    // false. The type is tested before get, which would throw on another type.
    result.truncated =
        truncated != object.end() && truncated->is_boolean() && truncated->get<bool>();
    return result;
}

JmaShindoMaster masterFromFeed(const std::optional<json>& data) {
    const json& object = feed_records::objectFromFeed(data);
    JmaShindoMaster master;
    master.periodStart = jm::requireText(object, "periodStart");
    master.periodEnd = jm::requireText(object, "periodEnd");
    master.epicenters = jm::requireTextList(object, "epicenters");
    // Cities and stations are both plain pairs of code and name, so one reader serves the two
    // lists.
    master.cities = optionalObjects(object, "cities", areaFromFeed);
    master.stations = optionalObjects(object, "stations", areaFromFeed);
    return master;
}

}  // namespace varnek::jma_shindo_wire
