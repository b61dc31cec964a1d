/*
 * Builds typhoon values out of the feed's JSON, from small readers for a position, a forecast or a
 * landing up to trackFromFeed, which assembles a whole typhoon. List members go through
 * feed_records::objectsOf, which is given the reader for one element. Nothing here catches an
 * exception, so one bad value deep in a forecast ends the read of the entire track.
 */
#include "services/products/typhoon/typhoon_wire.h"

#include <limits>
#include <string>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/bulletins/feed_records.h"

namespace varnek::typhoon_wire {
namespace {

using nlohmann::json;
namespace jm = json_members;

constexpr std::size_t kWindQuadrants = 4;

// Reads the number in 64 bits and narrows it only after the range check, so 3000000000 throws
// instead of wrapping to a negative force. An absent value stays none.
std::optional<int> optionalWindForce(const json& object, const char* key) {
    const std::optional<qint64> value = jm::optionalInteger(object, key);
    if (value &&
        (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())) {
        throw RangeError(std::string(key) + " is out of range");
    }
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

LatLng positionOf(const json& object) {
    return LatLng{jm::requireNumber(object, "lat"), jm::requireNumber(object, "lon")};
}

// Only the agency is required besides the points; the issue time may be none. The points use
// forecastPointFromFeed, which the header declares, so it can be named here ahead of its
// definition.
TyphoonForecast forecastFromFeed(const json& object) {
    TyphoonForecast forecast;
    forecast.agency = jm::requireText(object, "agency");
    forecast.issuedAt = jm::optionalUtcTime(object, "issuedAt");
    forecast.points = feed_records::objectsOf(object, "points", "points", forecastPointFromFeed);
    return forecast;
}

}  // namespace

TyphoonBrief briefFromFeed(const json& object) {
    TyphoonBrief brief;
    brief.id = jm::requireText(object, "id");
    brief.name = jm::requireText(object, "name");
    brief.enName = jm::optionalText(object, "enName");
    brief.start = jm::optionalUtcTime(object, "start");
    brief.end = jm::optionalUtcTime(object, "end");
    brief.isActive = jm::requireBoolean(object, "isActive");
    return brief;
}

QList<TyphoonBrief> briefsFromFeed(const std::optional<json>& data) {
    return feed_records::listFromFeed(data, briefFromFeed);
}

std::optional<WindRadii> windRadiiFromFeed(const json& object, const char* key) {
    const json* radii = jm::memberOf(object, key);
    if (radii == nullptr) {
        return std::nullopt;
    }
    if (!radii->is_array()) {
        throw TypeError(std::string(key) + " is not a list");
    }
    // Has to come before the indexing below, because reading a const JSON array past its end is
    // undefined behaviour. A list of five passes, and its fifth entry is ignored.
    if (radii->size() < kWindQuadrants) {
        throw TypeError(std::string(key) + " has fewer than four radii");
    }
    return WindRadii{jm::numberValue((*radii)[0], key), jm::numberValue((*radii)[1], key),
                     jm::numberValue((*radii)[2], key), jm::numberValue((*radii)[3], key)};
}

TyphoonForecastPoint forecastPointFromFeed(const json& object) {
    TyphoonForecastPoint point;
    point.time = jm::requireUtcTime(object, "at");
    point.position = positionOf(object);
    point.grade = feed_records::requireEnum<TyphoonGrade>(object, "grade");
    point.power = optionalWindForce(object, "power");
    point.speed = jm::optionalNumber(object, "speed");
    point.pressure = jm::optionalNumber(object, "pressure");
    return point;
}

// Reads the members shared with a forecast point through forecastPointFromFeed, so both kinds obey
// the same rules, then copies them over one by one. A field added to that reader reaches track
// points only if it is copied here too.
TyphoonPoint pointFromFeed(const json& object) {
    const TyphoonForecastPoint base = forecastPointFromFeed(object);
    TyphoonPoint point;
    point.time = base.time;
    point.position = base.position;
    point.grade = base.grade;
    point.power = base.power;
    point.speed = base.speed;
    point.pressure = base.pressure;
    point.moveSpeed = jm::optionalNumber(object, "moveSpeed");
    point.moveDirection = jm::optionalText(object, "moveDirection");
    point.radius7 = windRadiiFromFeed(object, "radius7");
    point.radius10 = windRadiiFromFeed(object, "radius10");
    point.radius12 = windRadiiFromFeed(object, "radius12");
    point.forecasts = feed_records::objectsOf(object, "forecasts", "forecasts", forecastFromFeed);
    return point;
}

// Only the position is required. A missing time stays none, but a missing address or info becomes
// an empty text, so these two cannot be told apart from texts sent empty.
TyphoonLanding landingFromFeed(const json& object) {
    TyphoonLanding landing;
    landing.position = positionOf(object);
    landing.time = jm::optionalUtcTime(object, "at");
    landing.address = jm::optionalText(object, "address").value_or(QString());
    landing.info = jm::optionalText(object, "info").value_or(QString());
    return landing;
}

Typhoon trackFromFeed(const std::optional<json>& data, const QString& typhoonId) {
    const json& object = feed_records::objectFromFeed(data);
    const TyphoonBrief brief = briefFromFeed(object);
    // Checked before the points are read, so the answer for another typhoon is refused early:
    // asked for "202403", a track with id "202404" throws. The id, start and end of the brief are
    // not carried into the result.
    if (brief.id != typhoonId) {
        throw FormatError("track of another typhoon");
    }
    Typhoon typhoon;
    typhoon.name = brief.name;
    typhoon.enName = brief.enName;
    typhoon.isActive = brief.isActive;
    typhoon.points = feed_records::objectsOf(object, "points", "points", pointFromFeed);
    // A track needs at least one point, whereas the list of landings below may be empty.
    if (typhoon.points.isEmpty()) {
        throw FormatError("track without points");
    }
    typhoon.landings = feed_records::objectsOf(object, "landings", "landings", landingFromFeed);
    return typhoon;
}

}  // namespace varnek::typhoon_wire
