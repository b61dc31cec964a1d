/*
 * Reads events, products, contours, stations, loss estimates, map details and ruptures out of
 * already parsed JSON. Each public reader fetches members through the small helpers at the top,
 * which check the JSON type before converting and give an empty result when it does not fit.
 * Nothing here catches exceptions, so an error thrown by a json_members call ends the whole read,
 * including a list being gathered. The readers are independent of each other's order and keep no
 * state between calls.
 */
#include "services/products/shakemap/shakemap_records.h"

#include <QTimeZone>

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "clock/iso_time.h"
#include "io/json/json_members.h"

namespace varnek::shakemap_records {
namespace {

// Epoch milliseconds a date-time can hold: 100,000,000 days either side of 1970.
constexpr double kShakemapMaxEpochMs = 8.64e15;
// 2^63: the first double past the 64-bit integers.
constexpr double kShakemapIntegerLimit = 9223372036854775808.0;

const Json* shakemapMember(const Json& object, const char* key) {
    // The object test lets callers pass any JSON value, such as a list item that turns out to be a
    // number, and simply get no member.
    return object.is_object() ? json_members::memberOf(object, key) : nullptr;
}

std::optional<double> shakemapNumber(const Json& object, const char* key) {
    const Json* value = shakemapMember(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

// A number with its fraction dropped, checked finite and in range while still a double.
std::optional<qint64> shakemapWhole(const Json& object, const char* key) {
    // Integers are read directly, not by way of double, which would lose exactness above 2^53. An
    // unsigned value past INT64_MAX is refused because it would wrap to a negative number.
    if (const Json* value = shakemapMember(object, key); value && value->is_number_integer()) {
        if (value->is_number_unsigned() && value->get<quint64>() > quint64(INT64_MAX)) {
            return std::nullopt;
        }
        return value->get<qint64>();
    }
    const std::optional<double> number = shakemapNumber(object, key);
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    const double whole = std::trunc(*number);
    // The limits are uneven on purpose: -2^63 fits in a qint64, while 2^63 is already one too
    // many. A fraction within range loses its decimals, so -2.7 becomes -2.
    if (whole >= kShakemapIntegerLimit || whole < -kShakemapIntegerLimit) {
        return std::nullopt;
    }
    return qint64(whole);
}

std::optional<QDateTime> shakemapUtcTime(std::optional<qint64> epochMs) {
    // The value becomes a double before abs, since the absolute value of the smallest qint64 does
    // not fit in a qint64. An empty input passes through as empty, so calls can be chained.
    if (!epochMs || std::abs(double(*epochMs)) > kShakemapMaxEpochMs) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*epochMs, QTimeZone::utc());
}

// What the feed's loose text fields hold, whatever their JSON type; "" when absent.
QString shakemapTextForm(const Json& object, const char* key) {
    const Json* value = shakemapMember(object, key);
    if (value == nullptr) {
        return QString();
    }
    if (value->is_string()) {
        return QString::fromStdString(value->get<std::string>());
    }
    // Other types give their JSON text: the number 5 becomes "5" and true becomes "true".
    return QString::fromStdString(value->dump());
}

std::optional<ShakemapAlert> shakemapAlert(const Json& object, const char* key) {
    if (shakemapMember(object, key) == nullptr) {
        return std::nullopt;
    }
    // The loose text form is parsed, so an alert of the wrong JSON type reaches the parser as text
    // and does not throw here.
    return parseShakemapAlert(shakemapTextForm(object, key));
}

bool shakemapFlag(const Json& object, const char* key) {
    const Json* value = shakemapMember(object, key);
    // Only a JSON true counts; 1 and "true" read as false.
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

const Json& shakemapList(const Json& object, const char* key) {
    // Static because a reference to it is returned; a local array would be gone before the caller
    // could loop over it.
    static const Json empty = Json::array();
    const Json* value = shakemapMember(object, key);
    return value != nullptr && value->is_array() ? *value : empty;
}

QMap<QString, QString> shakemapProperties(const Json& product) {
    QMap<QString, QString> properties;
    const Json* value = shakemapMember(product, "properties");
    if (value == nullptr || !value->is_object()) {
        return properties;
    }
    for (const auto& [key, text] : value->items()) {
        // The dotted path, for example "properties.title", tells textValue which member it is
        // reading.
        properties.insert(QString::fromStdString(key),
                          json_members::textValue(text, ("properties." + key).c_str()));
    }
    return properties;
}

}  // namespace

std::optional<LatLng> point(const Json& value) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        return std::nullopt;
    }
    // The order is swapped here: [13.4, 52.5] becomes latitude 52.5 and longitude 13.4. The ranges
    // are not checked.
    return LatLng{value[1].get<double>(), value[0].get<double>()};
}

QList<QList<LatLng>> lines(const Json& value) {
    QList<QList<LatLng>> polylines;
    if (!value.is_array()) {
        return polylines;
    }
    for (const Json& line : value) {
        QList<LatLng> points;
        if (line.is_array()) {
            for (const Json& item : line) {
                if (const std::optional<LatLng> p = point(item)) {
                    points.append(*p);
                }
            }
        }
        // Appended even when no point was usable, so the result has one polyline per input item
        // and positions still match.
        polylines.append(points);
    }
    return polylines;
}

std::optional<ShakemapEvent> event(const Json& value) {
    const Json* where = shakemapMember(value, "point");
    const std::optional<LatLng> position = where ? point(*where) : std::nullopt;
    const Json* id = shakemapMember(value, "id");
    const Json* time = shakemapMember(value, "time");
    // The time must be a number here, and shakemapUtcTime below also checks its range. A
    // fractional time is accepted and truncated.
    if (!position || id == nullptr || !id->is_string() || time == nullptr || !time->is_number()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> origin = shakemapUtcTime(shakemapWhole(value, "time"));
    if (!origin) {
        return std::nullopt;
    }
    // Not kept, but a present value of another type means the record is not what we read.
    json_members::optionalText(value, "status");
    json_members::optionalText(value, "magnitudeType");
    ShakemapEvent event;
    event.id = QString::fromStdString(id->get<std::string>());
    event.time = *origin;
    // A missing magnitude becomes NaN, which cannot be confused with a real magnitude of 0; the
    // other numbers stay optional.
    event.magnitude = shakemapNumber(value, "magnitude").value_or(std::nan(""));
    event.place = shakemapTextForm(value, "place");
    event.latitude = position->latitude;
    event.longitude = position->longitude;
    event.depth = shakemapNumber(value, "depth");
    event.mmi = shakemapNumber(value, "mmi");
    event.felt = shakemapWhole(value, "felt");
    event.alert = shakemapAlert(value, "alert");
    event.tsunami = shakemapFlag(value, "tsunami");
    return event;
}

QList<ShakemapEvent> events(const Json& data) {
    QList<ShakemapEvent> found;
    for (const Json& item : shakemapList(data, "events")) {
        if (item.is_object()) {
            // An event that reads as nothing is skipped, but one whose status or magnitudeType
            // makes optionalText throw ends the whole list.
            if (std::optional<ShakemapEvent> read = event(item)) {
                found.append(std::move(*read));
            }
        }
    }
    return found;
}

std::optional<ShakemapProduct> product(const Json& value, const QString& eventId) {
    const Json* version = shakemapMember(value, "version");
    // Stricter than an event's time: the version must be stored as a JSON integer, so 1000.0 is
    // refused. The same number then serves as the update time.
    if (version == nullptr || !version->is_number_integer()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> updated = shakemapUtcTime(shakemapWhole(value, "version"));
    if (!updated) {
        return std::nullopt;
    }
    return ShakemapProduct{*updated, shakemapProperties(value), eventId};
}

QList<ShakemapContour> contours(const Json& data) {
    QList<ShakemapContour> found;
    for (const Json& item : shakemapList(data, "contours")) {
        if (!item.is_object()) {
            continue;
        }
        // Called only for its type check; the colour itself is not kept.
        json_members::optionalText(item, "color");
        const Json* lineList = shakemapMember(item, "lines");
        // A contour is kept even when incomplete: a missing value reads as 0.0 and missing lines
        // as an empty list.
        found.append(ShakemapContour{shakemapNumber(item, "value").value_or(0.0),
                                     lineList ? lines(*lineList) : QList<QList<LatLng>>{}});
    }
    return found;
}

std::optional<QList<ShakemapStation>> stations(const Json& data) {
    const Json* list = shakemapMember(data, "stations");
    if (list == nullptr || !list->is_array()) {
        // No result means there was no station list, which callers can tell apart from a list with
        // no usable station.
        return std::nullopt;
    }
    QList<ShakemapStation> found;
    for (const Json& item : *list) {
        // Items that are not objects have no "point" member, so they are skipped below without a
        // test of their own.
        const Json* where = shakemapMember(item, "point");
        const std::optional<LatLng> position = where ? point(*where) : std::nullopt;
        if (!position) {
            continue;
        }
        ShakemapStation station;
        station.id = shakemapTextForm(item, "id");
        // A missing or non-boolean flag makes the station seismic.
        station.kind = shakemapFlag(item, "macroseismic") ? ShakemapStationKind::macroseismic
                                                          : ShakemapStationKind::seismic;
        station.latitude = position->latitude;
        station.longitude = position->longitude;
        station.name = json_members::optionalText(item, "name");
        station.network = json_members::optionalText(item, "network");
        station.mmi = shakemapNumber(item, "mmi");
        station.pga = shakemapNumber(item, "pga");
        station.pgv = shakemapNumber(item, "pgv");
        station.distance = shakemapNumber(item, "distance");
        station.responses = shakemapWhole(item, "responses");
        station.flagged = shakemapFlag(item, "flagged");
        found.append(std::move(station));
    }
    return found;
}

std::optional<ShakemapPager> pager(const Json& data) {
    const Json* block = shakemapMember(data, "pager");
    const Json* population = block ? shakemapMember(*block, "population") : nullptr;
    if (population == nullptr || !population->is_array()) {
        return std::nullopt;
    }
    ShakemapPager read;
    for (const Json& count : *population) {
        // An unreadable count is stored as 0.0, not skipped, because dropping it would shift every
        // later count to another position.
        read.population.append(count.is_number() ? count.get<double>() : 0.0);
    }
    // A population list can only have come from a block, so the pointer is not null here.
    read.fatalityAlert = shakemapAlert(*block, "fatalityAlert");
    read.economicAlert = shakemapAlert(*block, "economicAlert");
    return read;
}

ShakemapInfo info(const Json& data) {
    const Json* block = shakemapMember(data, "info");
    if (block == nullptr || !block->is_object()) {
        return ShakemapInfo{};
    }
    ShakemapInfo read;
    read.tectonicRegion = json_members::optionalText(*block, "tectonicRegion");
    read.focalMechanism = json_members::optionalText(*block, "focalMechanism");
    read.gmpe = json_members::optionalText(*block, "gmpe");
    read.ipe = json_members::optionalText(*block, "ipe");
    read.gmice = json_members::optionalText(*block, "gmice");
    read.mapComment = json_members::optionalText(*block, "mapComment");
    read.seismicStations = shakemapWhole(*block, "seismicStations");
    read.intensityObservations = shakemapWhole(*block, "intensityObservations");
    for (const Json& entry : shakemapList(*block, "history")) {
        if (!entry.is_object()) {
            continue;
        }
        // The time is optional in an entry: when it cannot be read, the entry is still kept with
        // its version and comment.
        const std::optional<qint64> at = iso_time::parse(shakemapTextForm(entry, "time"));
        read.versions.append(ShakemapVersionEntry{shakemapUtcTime(at),
                                                  shakemapWhole(entry, "version"),
                                                  shakemapTextForm(entry, "comment")});
    }
    if (const Json* peaks = shakemapMember(*block, "peaks"); peaks && peaks->is_object()) {
        // Goes through the known metrics, not the members of "peaks", so other names are ignored.
        // A metric without a numeric peak gets no entry, which keeps it distinct from a peak of 0.
        for (const ShakemapMetric metric : enumValues<ShakemapMetric>()) {
            const std::string name = key(metric).toString().toStdString();
            if (const std::optional<double> peak = shakemapNumber(*peaks, name.c_str())) {
                read.peaks.insert(metric, *peak);
            }
        }
    }
    return read;
}

ShakemapRupture rupture(const Json& data) {
    const Json* block = shakemapMember(data, "rupture");
    if (block == nullptr || !block->is_object()) {
        return ShakemapRupture{};
    }
    const Json* polygons = shakemapMember(*block, "polygons");
    // The two parts are independent: a reference is kept even when there are no polygons.
    return ShakemapRupture{polygons ? lines(*polygons) : QList<QList<LatLng>>{},
                           json_members::optionalText(*block, "reference")};
}

}  // namespace varnek::shakemap_records
