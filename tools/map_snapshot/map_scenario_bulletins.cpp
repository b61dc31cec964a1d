/*
 * Reads the official bulletins from the top level of a scenario and hands them to their providers.
 * ScenarioBulletins::read walks three optional lists, building each entry with the helpers above
 * it, and publish later passes the results on. Missing plain fields become empty texts or empty
 * optionals, while unknown enum names, bad issue times and lists of the wrong type throw.
 * MapScenario::read calls this inside its try block, which adds the file path to the message.
 */
#include "map_scenario_bulletins.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "clock/iso_time.h"
#include "io/enum_names.h"
#include "state/sources/bulletin_providers.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// Anything that is not a string, a number included, reads as empty text and raises no error.
QString bulletinText(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// Leaves the value empty when it is missing or no number, so that 0 stays a real coordinate or
// magnitude.
std::optional<double> bulletinNumber(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? std::optional(found->get<double>())
                                                       : std::nullopt;
}

// The static array gives a missing key something to refer to after the return. Otherwise the
// reference points into the object, which must stay alive while it is used.
const Json& bulletinList(const Json& object, const char* key) {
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

QStringList bulletinTexts(const Json& object, const char* key) {
    QStringList texts;
    for (const Json& item : bulletinList(object, key)) {
        // get throws nlohmann's type error for an entry that is no string, so a single bad entry
        // stops the read.
        texts.append(QString::fromStdString(item.get<std::string>()));
    }
    return texts;
}

// Looks the enum value up by its name. A missing key, an empty text or a value that is no string
// takes the fallback, while a text matching no name throws with the key and the enum's type name.
// So "category": 3 reads as earthquake, but a misspelled category is an error.
template <typename Enum>
Enum bulletinEnum(const Json& object, const char* key, Enum fallback) {
    const QString name = bulletinText(object, key);
    if (name.isEmpty()) {
        return fallback;
    }
    const std::optional<Enum> value = enumFromName<Enum>(name);
    if (!value) {
        throw std::runtime_error(std::string("\"") + key + "\" is no " +
                                 EnumNames<Enum>::kType.toString().toStdString());
    }
    return *value;
}

JmaXmlReport bulletinReport(const Json& object) {
    JmaXmlReport report;
    report.title = bulletinText(object, "title");
    report.infoKind = bulletinText(object, "infoKind");
    report.category = bulletinEnum(object, "category", JmaXmlReportCategory::earthquake);
    report.eventId = bulletinText(object, "eventId");
    report.reportTime = bulletinText(object, "reportTime");
    report.headline = bulletinText(object, "headline");
    report.areas = bulletinTexts(object, "areas");
    report.areaCodes = bulletinTexts(object, "areaCodes");
    report.latitude = bulletinNumber(object, "latitude");
    report.longitude = bulletinNumber(object, "longitude");
    report.magnitude = bulletinNumber(object, "magnitude");
    report.maxIntensity = bulletinText(object, "maxIntensity");
    return report;
}

NoaaTsunamiMessage bulletinNoaaMessage(const Json& object) {
    NoaaTsunamiMessage message;
    message.level = bulletinEnum(object, "level", NoaaLevel::information);
    // The one required field of a message: the fallback of an empty text is not accepted in place
    // of a time, and there is no default to use.
    const std::optional<qint64> issuedAt = iso_time::parse(bulletinText(object, "issuedAt"));
    if (!issuedAt) {
        throw std::runtime_error("\"issuedAt\" is not an ISO-8601 time");
    }
    message.issuedAt = QDateTime::fromMSecsSinceEpoch(*issuedAt, Qt::UTC);
    const auto cancelled = object.find("cancelled");
    // The type is checked before get, which would throw on a value that is no boolean; such a
    // value counts as not cancelled.
    message.cancelled =
        cancelled != object.end() && cancelled->is_boolean() && cancelled->get<bool>();
    message.lat = bulletinNumber(object, "lat");
    message.lon = bulletinNumber(object, "lon");
    message.location = bulletinText(object, "location");
    message.countries = bulletinTexts(object, "countries");
    for (const Json& segment : bulletinList(object, "segments")) {
        NoaaSegment read;
        // Each segment has its own level, which does not inherit the message's level: left out, it
        // is information even in a message of a higher level.
        read.level = bulletinEnum(segment, "level", NoaaLevel::information);
        read.zones = bulletinTexts(segment, "zones");
        message.segments.append(read);
    }
    for (const Json& site : bulletinList(object, "forecastSites")) {
        NoaaSite read;
        read.name = bulletinText(site, "name");
        read.lat = bulletinNumber(site, "lat");
        read.lon = bulletinNumber(site, "lon");
        message.forecastSites.append(read);
    }
    return message;
}

}  // namespace

ScenarioBulletins ScenarioBulletins::read(const Json& scenario) {
    ScenarioBulletins bulletins;
    for (const Json& report : bulletinList(scenario, "jmaXmlReports")) {
        bulletins.jmaXmlReports.append(bulletinReport(report));
    }
    for (const Json& message : bulletinList(scenario, "noaaMessages")) {
        bulletins.noaaMessages.append(bulletinNoaaMessage(message));
    }
    // Tells a missing key from an empty list: without the key the optional stays empty, while []
    // gives an observation with no stations. A null value is present but no list, so it throws.
    if (scenario.contains("jmaObserved")) {
        JmaObservedIntensity observed;
        for (const Json& station : bulletinList(scenario, "jmaObserved")) {
            // The values are given by position, so their order must match the fields of the
            // station type. A missing coordinate becomes 0.0 here, not an empty optional.
            observed.stations.append({bulletinNumber(station, "lat").value_or(0.0),
                                      bulletinNumber(station, "lon").value_or(0.0),
                                      bulletinText(station, "intensity")});
        }
        bulletins.jmaObserved = observed;
    }
    return bulletins;
}

// All three are handed over even when empty, so the providers also learn that a scenario has no
// bulletins of a kind.
void ScenarioBulletins::publish(ProviderScope& scope) const {
    scope.read(jmaXmlReportsProvider).setAll(jmaXmlReports);
    scope.read(noaaTsunamiProvider).setAll(noaaMessages);
    scope.read(jmaObservedIntensityProvider).setState(jmaObserved);
}

}  // namespace varnek
