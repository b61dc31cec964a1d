/*
 * Finds positions for the stations a JMA report names. ensureLoaded awaits the asset text and its
 * decoding, then builds a table keyed by stationNameKey; observedFrom puts the report's names
 * through the same function and looks them up. Before the load has succeeded, observedFrom gives
 * none.
 */
#include "services/bulletins/jma/jma_station_catalog.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

#include "io/json/balanced_json.h"

namespace varnek {

namespace {

using Json = nlohmann::json;

// Both sides of the lookup must use this key, or marked names would miss. Spaces inside the name
// go too, so "A B＊" and "AB" are equal.
QString stationNameKey(QString name) {
    name.remove(QChar(0xFF0A));  // ＊
    name.remove(QLatin1Char('*'));
    name.remove(QChar(0x3000));  // ideographic space
    name.remove(QLatin1Char(' '));
    return name.trimmed();
}

// Entries may carry numbers or texts; both are read through their text form.
QString catalogMemberText(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end() || found->is_null()) {
        return {};
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    return QString::fromStdString(found->dump());
}

std::optional<double> catalogCoordinate(const Json& entry, const char* key) {
    bool ok = false;
    const double value = catalogMemberText(entry, key).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

JmaStationCatalog::JmaStationCatalog(TextLoader loader) : m_loader(std::move(loader)) {}

QCoro::Task<void> JmaStationCatalog::ensureLoaded() {
    if (m_stations) {
        co_return;
    }
    const QString text = co_await m_loader(kAssetPath);
    const Json decoded = co_await BalancedJson::decodeText(text);
    // Filled locally and stored at the end, so a throw from either await leaves m_stations unset
    // and the next call starts over.
    QHash<QString, Position> stations;
    if (decoded.is_array()) {
        for (const Json& entry : decoded) {
            if (!entry.is_object()) {
                continue;
            }
            const QString name = stationNameKey(catalogMemberText(entry, "name"));
            const std::optional<double> latitude = catalogCoordinate(entry, "lat");
            const std::optional<double> longitude = catalogCoordinate(entry, "lon");
            // The first usable entry of a name wins; later ones with the same key are ignored.
            if (name.isEmpty() || !latitude || !longitude || stations.contains(name)) {
                continue;
            }
            stations.insert(name, {*latitude, *longitude});
        }
    }
    m_stations = std::move(stations);
}

std::optional<JmaObservedIntensity> JmaStationCatalog::observedFrom(
    const JmaXmlReport& report) const {
    if (!m_stations || report.stations.isEmpty()) {
        return std::nullopt;
    }
    JmaObservedIntensity observed;
    for (const JmaXmlStationObservation& line : report.stations) {
        const auto found = m_stations->constFind(stationNameKey(line.name));
        // A station missing from the table is left out; the others keep their report order.
        if (found != m_stations->constEnd()) {
            observed.stations.append({found->latitude, found->longitude, line.intensity});
        }
    }
    if (observed.stations.isEmpty()) {
        return std::nullopt;
    }
    return observed;
}

}  // namespace varnek
