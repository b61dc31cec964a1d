/*
 * Answers travel-time questions from a chain of sources: the kept JMA2001 table, the native core's
 * table, then a two-layer formula. A source whose answer is missing, negative or not finite passes
 * the question on. The kept table sits in one static pointer that is swapped whole, and a function
 * handed out earlier holds its own reference, so it goes on answering from the table it was made
 * with.
 */
#include "seismology/travel_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "native/native_core.h"

namespace varnek::travel_time {

namespace {

std::shared_ptr<const JmaTravelTable>& keptTable() {
    static std::shared_ptr<const JmaTravelTable> table;
    return table;
}

// (latitude, longitude) vertices, closed from the last back to the first.
constexpr std::array<std::pair<double, double>, 22> kJapanPolygon{{
    {24.0, 122.6}, {23.4, 125.0}, {23.5, 131.0}, {23.8, 137.0}, {24.0, 141.0}, {28.0, 143.5},
    {32.0, 145.5}, {36.0, 148.0}, {40.0, 149.0}, {43.5, 150.0}, {46.0, 150.5}, {46.2, 143.0},
    {45.0, 139.0}, {42.0, 135.5}, {39.0, 132.5}, {36.5, 130.3}, {34.2, 129.0}, {32.5, 128.0},
    {31.0, 127.5}, {29.5, 126.0}, {27.5, 123.5}, {25.5, 122.3},
}};

constexpr double kUpperLayerKm = 35.0;

// Speeds in km/s: upper and lower serve the layered path, direct the straight line from the focus.
struct LayerSpeeds {
    double upper;
    double lower;
    double direct;
};

constexpr LayerSpeeds kP{6.7, 8.1, 5.8};
constexpr LayerSpeeds kS{3.9, 4.5, 3.4};

}  // namespace

bool isTravelTime(double seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}

TravelTimeFunction::TravelTimeFunction(std::shared_ptr<const JmaTravelTable> table,
                                       Seconds beyondTable)
    : m_table(std::move(table)), m_seconds(std::move(beyondTable)) {}

double TravelTimeFunction::operator()(double depthKm, double distanceKm, bool sWave) const {
    if (m_table != nullptr) {
        const std::optional<double> t = m_table->time(sWave, depthKm, distanceKm);
        if (t && isTravelTime(*t)) {
            return *t;
        }
    }
    return m_seconds(depthKm, distanceKm, sWave);
}

TravelTimeFunction::AtDepth::AtDepth(const TravelTimeFunction& function, double depthKm)
    : m_function(function),
      m_depthKm(depthKm),
      m_rows(function.m_table != nullptr ? function.m_table->depthRows(depthKm) : std::nullopt) {}

WaveSeconds TravelTimeFunction::AtDepth::operator()(double distanceKm) const {
    std::optional<WaveSeconds> table;
    if (m_rows) {
        table = m_function.m_table->seconds(*m_rows, distanceKm);
    }
    // Each wave falls back by itself, so a table that has P but not S still gives its P.
    const double p = table && isTravelTime(table->p)
                         ? table->p
                         : m_function.m_seconds(m_depthKm, distanceKm, false);
    const double s = table && isTravelTime(table->s)
                         ? table->s
                         : m_function.m_seconds(m_depthKm, distanceKm, true);
    return {p, s};
}

bool loadJma2001TravelTable(const QString& text) {
    std::optional<JmaTravelTable> table = JmaTravelTable::parse(text);
    if (!table) {
        return false;
    }
    replaceJma2001Table(std::make_shared<const JmaTravelTable>(std::move(*table)));
    return true;
}

std::shared_ptr<const JmaTravelTable> replaceJma2001Table(
    std::shared_ptr<const JmaTravelTable> table) {
    // The swap leaves the old table in the parameter, which is then returned; it is destroyed only
    // when its last holder lets go.
    std::swap(keptTable(), table);
    return table;
}

std::shared_ptr<const JmaTravelTable> jma2001Table() {
    return keptTable();
}

bool isJapanRegion(double lat, double lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
        return false;
    }
    bool inside = false;
    // Even-odd rule: each edge that crosses the latitude east of the point flips the answer. j
    // starts at the last vertex, so the closing edge counts too. For 35 N, 135 E the edges cross
    // at about 147.4 and 129.5 E; only the first lies east, so the point is inside.
    for (std::size_t i = 0, j = kJapanPolygon.size() - 1; i < kJapanPolygon.size(); j = i++) {
        const auto [latI, lonI] = kJapanPolygon[i];
        const auto [latJ, lonJ] = kJapanPolygon[j];
        // Only edges with ends on different sides of lat get through, so the division below never
        // meets latJ equal to latI.
        if ((latI > lat) != (latJ > lat)) {
            const double crossing = (lonJ - lonI) * (lat - latI) / (latJ - latI) + lonI;
            if (lon < crossing) {
                inside = !inside;
            }
        }
    }
    return inside;
}

TravelTimeFunction travelTimeFor(double epicenterLat, double epicenterLon) {
    const auto global = [](double depth, double distance, bool sWave) {
        return globalTravelTime(depth, distance, sWave);
    };
    if (isJapanRegion(epicenterLat, epicenterLon)) {
        return {keptTable(), global};
    }
    return global;
}

// Makes no region test: the kept table answers first wherever the epicentre is.
double jmaTravelTime(double depthKm, double distanceKm, bool sWave) {
    if (const auto& table = keptTable()) {
        const std::optional<double> t = table->time(sWave, depthKm, distanceKm);
        if (t && isTravelTime(*t)) {
            return *t;
        }
    }
    return globalTravelTime(depthKm, distanceKm, sWave);
}

double globalTravelTime(double depthKm, double distanceKm, bool sWave) {
    if (NativeCore* core = NativeCore::instance(); core != nullptr && core->tableLoaded()) {
        const double t = core->travelTime(depthKm, distanceKm, sWave);
        if (isTravelTime(t)) {
            return t;
        }
    }
    return twoLayerTravelTime(depthKm, distanceKm, sWave);
}

double twoLayerTravelTime(double depthKm, double distanceKm, bool sWave) {
    const LayerSpeeds& v = sWave ? kS : kP;
    double layered = 0;
    // Below 35 km the path is a slant up to the layer boundary at the lower speed, then 35 km at
    // the upper one. For P at depth 65 and distance 40 that is 50 / 8.1 + 35 / 6.7, about 11.4 s,
    // which beats the direct 13.2 s.
    if (depthKm > kUpperLayerKm || std::isnan(depthKm)) {
        layered =
            std::hypot(distanceKm, depthKm - kUpperLayerKm) / v.lower + kUpperLayerKm / v.upper;
    } else {
        // The distance is run at the lower layer's speed, plus a delay that shrinks with depth;
        // for P from the surface it is about 5.87 s. At 10 km that makes about 7.1 s, so the
        // direct 1.7 s wins.
        layered = distanceKm / v.lower + std::sqrt(v.lower * v.lower - v.upper * v.upper) * 70 /
                                             (v.upper * v.lower) * (1 - depthKm / kUpperLayerKm);
    }
    const double direct = std::hypot(depthKm, distanceKm) / v.direct;
    const double result =
        std::isnan(layered) || std::isnan(direct) ? std::nan("") : std::min(direct, layered);
    // A negative layered time, as a large negative distance gives, yields to the direct one.
    return std::isfinite(result) && result >= 0 ? result : direct;
}

std::optional<double> jmaWaveRadiusMeters(bool sWave, double epicenterLat, double epicenterLon,
                                          double depthKm, double elapsedSeconds) {
    const auto& table = keptTable();
    if (!table || !isJapanRegion(epicenterLat, epicenterLon)) {
        return std::nullopt;
    }
    const std::optional<double> km = table->radiusKm(sWave, depthKm, elapsedSeconds);
    if (!km) {
        return std::nullopt;
    }
    return *km * 1000;
}

}  // namespace varnek::travel_time
