/*
 * Turns a scenario JSON file into a MapScenario and pushes it into the state providers of a
 * ProviderScope. MapScenario::read parses the file and hands its sections to small builder
 * functions, which share the field readers at the top. Scalar fields that are missing or of the
 * wrong type quietly take a fallback, while a list section that is no list throws. publish works
 * on the finished struct and leaves camera and plugins alone. The map_scenario functions find the
 * folder and the names of the scenarios in it.
 */
#include "map_scenario.h"

#include "cenc_scenario.h"

#include "clock/iso_time.h"
#include "config/settings_json.h"
#include "reactive/provider_scope.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/shake_trigger_provider.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace varnek {
namespace {

using Json = nlohmann::json;

// Stands in when the file has no "instant" or one that is not a string. It goes through the same
// parse as a value from the file, so it has to stay a valid ISO-8601 time.
const QString kDefaultInstant = QStringLiteral("2024-01-01T00:00:00.000Z");

// nlohmann's find gives end() on anything but an object, so a section of the wrong type reads as
// if its fields were missing: "camera": 5 becomes longitude 0, latitude 0, zoom 6. An empty string
// in the file counts as given and does not bring in the fallback.
QString text(const Json& object, const char* key, const QString& fallback = {}) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : fallback;
}

// Integers pass is_number as well, so 6 and 6.0 read the same, but a quoted "6" gives the
// fallback.
double number(const Json& object, const char* key, double fallback = 0.0) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : fallback;
}

// Keeps "not given" apart from a reading of 0, which number() with its default fallback cannot do.
std::optional<double> optionalNumber(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? std::optional(found->get<double>())
                                                       : std::nullopt;
}

// Only a JSON true or false counts; 1 or "true" gives the fallback.
bool flag(const Json& object, const char* key, bool fallback = false) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// The result refers either to the shared static empty array or into the object passed in, so that
// object must outlive the loop over it. A key that is present but null is not an array and throws;
// only a missing key means an empty list.
const Json& list(const Json& object, const char* key) {
    static const Json empty = Json::array();
    const auto found = object.find(key);
    if (found == object.end()) {
        return empty;
    }
    if (!found->is_array()) {
        throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    }
    return *found;
}

// A time that does not parse becomes an invalid QDateTime instead of an error, unlike the
// scenario's "instant".
QDateTime utc(const QString& iso) {
    const std::optional<qint64> ms = iso_time::parse(iso);
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC) : QDateTime();
}

EarthquakeEvent eventFrom(const Json& json) {
    EarthquakeEvent event;
    event.id = text(json, "id");
    event.originTime = text(json, "originTime");
    // Needs originTime to be read first, since an event without its own report time takes that
    // one.
    event.reportTime = text(json, "reportTime", event.originTime);
    event.hypoCenter = text(json, "hypoCenter");
    // NaN marks a position or magnitude that was not given, because 0 would be a real place and a
    // real magnitude.
    event.latitude = number(json, "lat", std::nan(""));
    event.longitude = number(json, "lon", std::nan(""));
    event.depthKm = number(json, "depth", 10.0);
    event.magnitude = number(json, "magnitude", std::nan(""));
    event.maxShindo = text(json, "maxShindo");
    event.source = text(json, "source", QStringLiteral("JMA"));
    event.reportNum = static_cast<qint64>(number(json, "reportNum", 1));
    event.cancelled = flag(json, "cancelled");
    // The field is left at its own default unless the key is there. A key with a value that is no
    // string still sets it, to an empty text.
    if (json.contains("condition")) {
        event.condition = text(json, "condition");
    }
    event.kind = text(json, "kind");
    event.isEew = flag(json, "isEew");
    return event;
}

Station stationFrom(const Json& json) {
    return Station{.id = text(json, "id"),
                   .name = text(json, "name"),
                   .lat = number(json, "lat"),
                   .lon = number(json, "lon"),
                   .kind = text(json, "kind"),
                   .pga = optionalNumber(json, "pga"),
                   .shindo = optionalNumber(json, "shindo"),
                   .time = std::nullopt};
}

// A fixed sequence from a seed (splitmix64), the same on every machine.
class SeededNumbers {
public:
    explicit SeededNumbers(quint64 seed) : m_state(seed) {}
    // Uniform in [low, high).
    double between(double low, double high) {
        // The state moves by a fixed step and wraps modulo 2^64; the mixing below works on a copy,
        // so the sequence depends on nothing but the seed and the number of draws so far.
        m_state += 0x9E3779B97F4A7C15ull;
        quint64 z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Dropping 11 bits leaves 53, as many as a double holds exactly, and the factor 2^-53
        // scales them to below 1. If the 53 bits are 2^52, the fraction is 0.5 and between(-3.0,
        // -0.5) gives -1.75.
        return low + (high - low) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    quint64 m_state;
};

// {"count", "seed", "south", "north", "west", "east", "strongShare", "clearOf": {"lat", "lon",
// "degrees"}}: stations spread evenly over the box, none within "degrees" of the clear point;
// the strong share reads -0.5 to 7, the rest -3 to -0.5; PGA follows the intensity.
QList<Station> seededStationsFrom(const Json& json) {
    // The cast drops a fraction, so 10.9 makes 10 stations; a missing count makes none.
    const int count = static_cast<int>(number(json, "count"));
    if (count < 0 || count > 100'000) {
        throw std::runtime_error("\"seededStations\" count is not 0 to 100000");
    }
    // The fallback seed keeps a file without "seed" repeatable too.
    SeededNumbers numbers(static_cast<quint64>(number(json, "seed", 1)));
    const double strongShare = number(json, "strongShare", 0.5);
    // Without "clearOf" the radius reads as 0, and as no distance is below 0, no point is
    // rejected.
    const Json clear = json.value("clearOf", Json::object());
    const double clearLat = number(clear, "lat");
    const double clearLon = number(clear, "lon");
    const double clearDegrees = number(clear, "degrees");
    QList<Station> stations;
    // Rounds halves away from zero: 5 stations with a share of 0.5 give 3 strong ones. They are
    // the first 3 accepted, not a random pick.
    const int strong = static_cast<int>(std::lround(count * strongShare));
    while (stations.size() < count) {
        // Latitude and longitude are drawn in separate statements to fix their order, and a
        // rejected point still uses up its two numbers. Adding, removing or reordering draws in
        // this loop changes the stations that follow for the same seed.
        const double lat = numbers.between(number(json, "south"), number(json, "north"));
        const double lon = numbers.between(number(json, "west"), number(json, "east"));
        // A plain distance in degrees, with no correction for longitude narrowing away from the
        // equator. A point exactly on the radius is kept.
        if (std::hypot(lat - clearLat, lon - clearLon) < clearDegrees) {
            continue;
        }
        const double shindo =
            stations.size() < strong ? numbers.between(-0.5, 7.0) : numbers.between(-3.0, -0.5);
        // Numbered by accepted stations, so rejected points leave no gaps: SEED0001, SEED0002 and
        // so on. Beyond 9999 the id simply grows a digit.
        const QString id =
            QStringLiteral("SEED%1").arg(stations.size() + 1, 4, 10, QLatin1Char('0'));
        // The PGA is the intensity relation shindo = 2 * log10(pga) + 0.94 solved for pga, so an
        // intensity of 4.94 gives 10^2 = 100.
        stations.append(Station{.id = id,
                                .name = id,
                                .lat = lat,
                                .lon = lon,
                                .kind = QStringLiteral("knet"),
                                .pga = std::pow(10.0, (shindo - 0.94) / 2.0),
                                .shindo = shindo,
                                .time = std::nullopt});
    }
    return stations;
}

// Serves both the scenario's own "triggers" and those inside an estimate.
HypoTrigger triggerFrom(const Json& json) {
    HypoTrigger trigger;
    trigger.stationId = text(json, "stationId");
    trigger.lat = number(json, "lat");
    trigger.lon = number(json, "lon");
    trigger.network = text(json, "network");
    return trigger;
}

HypoEstimate estimateFrom(const Json& json) {
    HypoEstimate estimate;
    estimate.lat = number(json, "lat", std::nan(""));
    estimate.lon = number(json, "lon", std::nan(""));
    estimate.depthKm = number(json, "depth", 10.0);
    estimate.magnitude = optionalNumber(json, "magnitude");
    estimate.originTime = utc(text(json, "originTime"));
    // The inner text() is the fallback, so an estimate with only an origin time counts as made at
    // that moment. The two times below copy the result, so the estimate looks freshly detected and
    // never revised.
    estimate.estimatedAt = utc(text(json, "estimatedAt", text(json, "originTime")));
    estimate.updatedAt = estimate.estimatedAt;
    estimate.firstDetectedAt = estimate.estimatedAt;
    estimate.id = text(json, "id");
    estimate.reportNum = static_cast<qint64>(number(json, "reportNum", 1));
    for (const Json& trigger : list(json, "triggers")) {
        estimate.triggers.append(triggerFrom(trigger));
    }
    // Derived from the list, not read from the file, so it must follow the loop that fills the
    // triggers.
    estimate.pickCount = estimate.triggers.size();
    for (const Json& sibling : list(json, "siblings")) {
        // Siblings have the same shape as the estimate itself, so this recurses and may nest; a
        // missing "siblings" list ends it.
        estimate.siblings.append(estimateFrom(sibling));
    }
    return estimate;
}

QList<EarthquakeEvent> eventsFrom(const Json& json, const char* key) {
    QList<EarthquakeEvent> events;
    for (const Json& event : list(json, key)) {
        events.append(eventFrom(event));
    }
    return events;
}

// Stricter than text(): one entry that is no string rejects the whole file instead of being
// replaced by a fallback.
QStringList texts(const Json& object, const char* key) {
    QStringList values;
    for (const Json& value : list(object, key)) {
        if (!value.is_string()) {
            throw std::runtime_error(std::string("\"") + key + "\" holds a value that is no text");
        }
        values.append(QString::fromStdString(value.get<std::string>()));
    }
    return values;
}

TsunamiStationInfo tsunamiStationFrom(const Json& json) {
    TsunamiStationInfo station;
    station.name = text(json, "name");
    // A station without a code is identified by its name, which therefore has to be read first.
    station.code = text(json, "code", station.name);
    station.areaCode = text(json, "areaCode");
    // Both heights stay empty when not given, so a missing measurement is not taken for 0.
    station.maxHeight = optionalNumber(json, "maxHeight");
    station.currentHeight = optionalNumber(json, "currentHeight");
    station.maxHeightCondition = text(json, "maxHeightCondition");
    station.currentCondition = text(json, "currentCondition");
    station.offshore = flag(json, "offshore");
    return station;
}

TsunamiAlert tsunamiBulletinFrom(const Json& json) {
    TsunamiAlert alert;
    alert.eventId = text(json, "eventId");
    alert.source = text(json, "source", QStringLiteral("JMA XML"));
    alert.issueTime = text(json, "issueTime");
    alert.serial = static_cast<qint64>(number(json, "serial"));
    alert.level = text(json, "level");
    alert.headline = text(json, "headline");
    alert.regions = texts(json, "regions");
    alert.cancelled = flag(json, "cancelled");
    alert.drill = flag(json, "drill");
    for (const Json& area : list(json, "areas")) {
        alert.areas.append(
            TsunamiAreaInfo{.name = text(area, "name"), .section = text(area, "section")});
    }
    for (const Json& station : list(json, "stations")) {
        alert.stations.append(tsunamiStationFrom(station));
    }
    return alert;
}

}  // namespace

MapScenario MapScenario::read(const QString& path) {
    QFile file(path);
    // Outside the try block below, so the path is put in front of this message once and not twice.
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
    }
    const QByteArray content = file.readAll();
    try {
        const Json json = Json::parse(content.constData(), content.constData() + content.size());
        // An array at the top level would otherwise pass as a scenario with every section missing,
        // since the lookups below find nothing in it.
        if (!json.is_object()) {
            throw std::runtime_error("the top level is not an object");
        }
        MapScenario scenario;
        if (const auto camera = json.find("camera"); camera != json.end()) {
            scenario.camera = Viewport{number(*camera, "lon"), number(*camera, "lat"),
                                       number(*camera, "zoom", 6.0)};
        }
        if (const auto settings = json.find("settings"); settings != json.end()) {
            // Written back to text so that the settings go through the same settings_json::parse
            // entry point; without the key, Settings keeps its defaults.
            scenario.settings = settings_json::parse(QByteArray::fromStdString(settings->dump()));
        }
        const QString instant = text(json, "instant", kDefaultInstant);
        // A string that does not parse is an error here, whereas a missing instant has already
        // been replaced by the default.
        const std::optional<qint64> instantMs = iso_time::parse(instant);
        if (!instantMs) {
            throw std::runtime_error("\"instant\" is not an ISO-8601 time");
        }
        scenario.instantMs = *instantMs;
        scenario.events = eventsFrom(json, "events");
        if (const auto plugins = json.find("plugins"); plugins != json.end()) {
            scenario.plugins = *plugins;
        }
        scenario.activeEews = eventsFrom(json, "activeEews");
        // Generated stations come first and listed ones are appended, so a file can use both
        // sections together.
        if (const auto seeded = json.find("seededStations"); seeded != json.end()) {
            scenario.stations = seededStationsFrom(*seeded);
        }
        for (const Json& station : list(json, "stations")) {
            scenario.stations.append(stationFrom(station));
        }
        if (const auto estimate = json.find("estimate"); estimate != json.end()) {
            scenario.estimate = estimateFrom(*estimate);
        }
        for (const Json& trigger : list(json, "triggers")) {
            scenario.triggers.append(triggerFrom(trigger));
        }
        for (const Json& bulletin : list(json, "tsunami")) {
            scenario.tsunami.append(tsunamiBulletinFrom(bulletin));
        }
        // Gets the whole top-level object, because the bulletin keys sit beside the other sections
        // and not under one of their own.
        scenario.bulletins = ScenarioBulletins::read(json);
        if (const auto cenc = json.find("cenc"); cenc != json.end()) {
            scenario.cenc = cenc_scenario::productFrom(*cenc);
        }
        return scenario;
    } catch (const std::exception& error) {
        // Covers nlohmann's parse and type errors as well as those thrown by the builders, and
        // turns them into one std::runtime_error that starts with the path.
        throw std::runtime_error(path.toStdString() + ": " + error.what());
    }
}

void MapScenario::publish(ProviderScope& scope) const {
    // Ignores the previous settings and replaces them whole, so nothing set earlier in the scope
    // leaks into the scenario.
    scope.read(settingsProvider).update([this](const Settings&) { return settings; });
    auto& earthquakes = scope.read(earthquakeProvider);
    earthquakes.update(events, activeEews);
    // Sorted here and not in read, so the struct keeps the stations in file order.
    earthquakes.setStations(models::sortStationsForPainting(stations));
    earthquakes.setTsunami(tsunami);
    // Passed on even when empty, so a scenario without an estimate says so to the provider; the
    // CENC product below is published only when there is one.
    scope.read(hypoProvider).setState(estimate);
    scope.read(shakeTriggerProvider).set(triggers);
    bulletins.publish(scope);
    if (cenc) {
        cenc_scenario::publish(scope, *cenc, instantMs);
    }
}

namespace map_scenario {

QString scenariosDir() {
    const QByteArray overridden = qgetenv("VARNEK_MAP_SCENARIOS");
    // An environment variable that is set but empty counts as not set, and the folder fixed at
    // build time is used.
    return overridden.isEmpty() ? QStringLiteral(VARNEK_MAP_SCENARIOS_DIR)
                                : QString::fromLocal8Bit(overridden);
}

QStringList names() {
    QStringList names;
    for (const QFileInfo& file :
         QDir(scenariosDir()).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        // Strips only the last suffix, so "a.b.json" is listed as "a.b". A folder that does not
        // exist gives an empty list.
        names.append(file.completeBaseName());
    }
    return names;
}

}  // namespace map_scenario
}  // namespace varnek
