/*
 * Reads polygon rings from JSON and tells whether a point lies in one or a box may overlap one.
 * loadShipped() hands the file's text to parse(), which builds one CoverageRing per inner array
 * and gives up on the whole text at the first bad point. A ring works out its bounding box once,
 * in the constructor, so touches() needs only comparisons and contains() can turn far points away
 * before walking the edges.
 */
#include "map/tiles/coverage_ring.h"

#include <QFile>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "config/asset_paths.h"
#include "map/kit/render/map_log.h"

namespace varnek {

CoverageRing::CoverageRing(std::vector<QPointF> points) : m_points(std::move(points)) {
    // minmax needs at least one element. An empty ring keeps a box of zeros that means nothing, so
    // both tests look at m_points first.
    if (m_points.empty()) {
        return;
    }
    const auto [west, east] = std::ranges::minmax(m_points, {}, &QPointF::x);
    const auto [south, north] = std::ranges::minmax(m_points, {}, &QPointF::y);
    m_west = west.x();
    m_east = east.x();
    m_south = south.y();
    m_north = north.y();
}

bool CoverageRing::contains(double longitude, double latitude) const {
    if (m_points.empty() || longitude < m_west || longitude > m_east || latitude < m_south ||
        latitude > m_north) {
        return false;
    }
    bool inside = false;
    // Starting from the last point closes the ring, whether or not the file repeats the first
    // point at the end.
    QPointF previous = m_points.back();
    for (const QPointF& point : m_points) {
        // An edge counts when its ends lie on different sides of the latitude, which also keeps
        // the divisor from being zero. For the edge (0, 0) to (4, 4) at latitude 2 the crossing is
        // at longitude 2: longitude 1 flips the result, 3 does not.
        if ((point.y() > latitude) != (previous.y() > latitude) &&
            longitude < point.x() + (previous.x() - point.x()) * (latitude - point.y()) /
                                        (previous.y() - point.y())) {
            inside = !inside;
        }
        previous = point;
    }
    return inside;
}

bool CoverageRing::touches(double west, double east, double south, double north) const {
    return !m_points.empty() && m_east >= west && m_west <= east && m_north >= south &&
           m_south <= north;
}

namespace coverage_ring {

std::optional<std::vector<CoverageRing>> parse(const QByteArray& json) {
    // With exceptions off, malformed text gives a discarded value, which is not an array either.
    const nlohmann::json rings = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!rings.is_array()) {
        return std::nullopt;
    }
    std::vector<CoverageRing> parsed;
    for (const nlohmann::json& ring : rings) {
        if (!ring.is_array()) {
            return std::nullopt;
        }
        std::vector<QPointF> points;
        for (const nlohmann::json& point : ring) {
            if (!point.is_array() || point.size() < 2 || !point[0].is_number() ||
                !point[1].is_number()) {
                return std::nullopt;
            }
            points.emplace_back(point[0].get<double>(), point[1].get<double>());
        }
        parsed.emplace_back(std::move(points));
    }
    return parsed;
}

std::optional<std::vector<CoverageRing>> loadShipped() {
    QFile file(asset_paths::assetPath(QStringLiteral("Resource/ditu-gcj-coverage.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcMap).noquote() << "Street tile coverage load failed:" << file.errorString();
        return std::nullopt;
    }
    std::optional<std::vector<CoverageRing>> rings = parse(file.readAll());
    if (!rings) {
        qCWarning(lcMap).noquote() << "Street tile coverage load failed: not an array of rings";
    }
    return rings;
}

}  // namespace coverage_ring

}  // namespace varnek
