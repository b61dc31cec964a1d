#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace varnek {

// Seconds of the P and the S wave to one place.
struct WaveSeconds {
    double p = 0.0;
    double s = 0.0;
};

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

    // Where a focal depth lies between the depth rows: found once, it serves every distance
    // asked at that depth.
    struct DepthRows {
        std::size_t shallow = 0;
        std::size_t deep = 0;
        double fraction = 0.0;
    };
    // Nothing for a depth outside the grid (negative, non-finite or deeper than the last row).
    std::optional<DepthRows> depthRows(double depthKm) const;
    // Both waves at a distance from a depth placed by depthRows: the seconds time() gives,
    // with the distance placed once for the two. Nothing outside the grid's distances.
    std::optional<WaveSeconds> seconds(const DepthRows& rows, double distanceKm) const;

    // Distance in km the front has reached after t seconds; 0 before the origin,
    // nothing once the front has left the grid.
    std::optional<double> radiusKm(bool sWave, double depthKm, double elapsedSeconds) const;

    const std::vector<double>& depthsKm() const { return m_depths.values; }
    const std::vector<double>& distancesKm() const { return m_distances.values; }
    double maxDepthKm() const { return m_depths.values.back(); }
    double maxDistKm() const { return m_distances.values.back(); }

private:
    // Ascending nodes with an index of equal cells over them, so that finding the nodes
    // around a value takes a look-up and a step or two: a solve asks the table a million
    // times.
    struct Axis {
        std::vector<double> values;
        std::vector<std::uint32_t> firstNode;  // per cell: the last node at or before its start
        double cellsPerUnit = 0.0;

        // Builds the index; the values must be complete.
        void index();
        // The nodes around x and where x lies between them; both the end node outside.
        struct Bracket {
            std::size_t lower;
            std::size_t upper;
            double fraction;
        };
        Bracket around(double x) const {
            const std::size_t n = values.size();
            if (x <= values.front()) {
                return {0, 0, 0.0};
            }
            if (x >= values.back()) {
                return {n - 1, n - 1, 0.0};
            }
            const double cellAt = (x - values.front()) * cellsPerUnit;
            std::size_t node = firstNode[std::min(std::size_t(cellAt), firstNode.size() - 1)];
            // Rounding may put x a node off its cell's start; the steps make the answer exact.
            while (node > 0 && values[node] > x) {
                --node;
            }
            while (values[node + 1] <= x) {
                ++node;
            }
            return {node, node + 1, (x - values[node]) / (values[node + 1] - values[node])};
        }
    };

    JmaTravelTable() = default;
    double cell(bool sWave, std::size_t depthIndex, std::size_t distanceIndex) const;
    // The distance's place in the columns; nothing outside the grid's distances.
    std::optional<Axis::Bracket> columnsAround(double distanceKm) const;
    // Bilinear seconds of one wave's grid at a placed depth and distance.
    double interpolate(const std::vector<double>& times, const DepthRows& rows,
                       const Axis::Bracket& columns) const;

    Axis m_depths;
    Axis m_distances;
    std::vector<double> m_pTimes;  // row-major, depths x distances
    std::vector<double> m_sTimes;
};

}  // namespace varnek
