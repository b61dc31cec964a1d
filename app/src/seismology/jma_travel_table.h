#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace varnek {

// The JMA2001 travel-time grid held by the app: P and S seconds by focal depth
// (rows) and epicentral distance (columns), both strictly ascending.
class JmaTravelTable {
public:
    // Reads "P <p s> S <s s> <depth km> <distance km>" lines. Nothing when the text
    // gives fewer than two depths, fewer than two distances at the smallest depth,
    // or any depth lacks one of those distances.
    static std::optional<JmaTravelTable> parse(const QString& text);

    // Bilinear seconds; nothing outside the grid (negative, non-finite, deeper
    // than the last depth or farther than the last distance).
    std::optional<double> time(bool sWave, double depthKm, double distanceKm) const;

    // Distance in km the front has reached after t seconds; 0 before the origin,
    // nothing once the front has left the grid.
    std::optional<double> radiusKm(bool sWave, double depthKm, double elapsedSeconds) const;

    const std::vector<double>& depthsKm() const { return m_depths; }
    const std::vector<double>& distancesKm() const { return m_distances; }
    double maxDepthKm() const { return m_depths.back(); }
    double maxDistKm() const { return m_distances.back(); }

private:
    JmaTravelTable() = default;
    double cell(bool sWave, std::size_t depthIndex, std::size_t distanceIndex) const;

    std::vector<double> m_depths;
    std::vector<double> m_distances;
    std::vector<double> m_pTimes;  // row-major, depths x distances
    std::vector<double> m_sTimes;
};

}  // namespace varnek
