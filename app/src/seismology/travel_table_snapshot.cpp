/*
 * Freezes the travel-time tables into an object that answers without asking the native core or the
 * kept table again. take() shares the JMA2001 table and samples the core at the nodes of that
 * table's grid. travelTimeFor() then follows the live order: JMA2001 first inside Japan, next the
 * sampled grid, last the two-layer model. Its functions borrow the snapshot through a bare
 * pointer, so somebody must hold it; sourceOf() does that for the life of the source.
 */
#include "seismology/travel_table_snapshot.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "native/native_core.h"
#include "seismology/jma_travel_table.h"

namespace varnek::travel_time {

namespace {

struct Bracket {
    std::size_t lower = 0;
    std::size_t upper = 0;
    double fraction = 0.0;
};

// As the native core brackets: values outside the axis take its end node.
Bracket clampedBracket(const std::vector<double>& axis, double x) {
    if (x <= axis.front()) {
        return {};
    }
    if (x >= axis.back()) {
        return {axis.size() - 1, axis.size() - 1, 0.0};
    }
    // x lies strictly between the ends here, so k is at least 1 and k - 1 is a node. On the axis
    // 0, 10, 20, x = 10 gives k = 1 and fraction 1, the far end of the first cell.
    const auto k =
        static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), x) - axis.begin());
    return {k - 1, k, (x - axis[k - 1]) / (axis[k] - axis[k - 1])};
}

}  // namespace

// The native core's answers at the grid nodes, interpolated as the core interpolates its
// own table (depth first, then distance).
struct TravelTableSnapshot::SampledGrid {
    std::vector<double> depths;
    std::vector<double> distances;
    std::vector<double> p;  // depths x distances, row-major
    std::vector<double> s;

    double time(bool sWave, double depthKm, double distanceKm) const {
        // NaN fails both end tests of clampedBracket, and lower_bound would then give k = 0,
        // making k - 1 wrap around.
        if (std::isnan(depthKm) || std::isnan(distanceKm)) {
            return std::nan("");
        }
        const std::vector<double>& grid = sWave ? s : p;
        const auto cell = [&](std::size_t i, std::size_t j) {
            return grid[i * distances.size() + j];
        };
        const Bracket d = clampedBracket(depths, depthKm);
        const Bracket x = clampedBracket(distances, distanceKm);
        double c0 = cell(d.lower, x.lower);
        double c1 = cell(d.lower, x.upper);
        // With 10 and 12 s in the shallow row, 14 and 18 s in the deep one and both fractions 0.5,
        // c0 becomes 12, c1 becomes 15 and the answer is 13.5. At an end node the step is skipped
        // and the sample is used as it is.
        if (d.lower != d.upper) {
            c0 += (cell(d.upper, x.lower) - c0) * d.fraction;
            c1 += (cell(d.upper, x.upper) - c1) * d.fraction;
        }
        return x.lower != x.upper ? c0 + (c1 - c0) * x.fraction : c0;
    }
};

TravelTableSnapshot::TravelTableSnapshot() = default;
TravelTableSnapshot::~TravelTableSnapshot() = default;

std::shared_ptr<const TravelTableSnapshot> TravelTableSnapshot::take() {
    // The kept table is replaced whole, never changed: holding it is holding its values.
    std::shared_ptr<const JmaTravelTable> jma = jma2001Table();
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<TravelTableSnapshot> snapshot(new TravelTableSnapshot);
    snapshot->m_jma = jma;
    NativeCore* core = NativeCore::instance();
    if (jma != nullptr && core != nullptr && core->tableLoaded()) {
        auto grid = std::make_unique<SampledGrid>();
        grid->depths = jma->depthsKm();
        grid->distances = jma->distancesKm();
        // Depth outside and distance inside gives the row-major order that SampledGrid::time
        // indexes.
        for (const double depth : grid->depths) {
            for (const double distance : grid->distances) {
                grid->p.push_back(core->travelTime(depth, distance, false));
                grid->s.push_back(core->travelTime(depth, distance, true));
            }
        }
        snapshot->m_global = std::move(grid);
    }
    return snapshot;
}

TravelTimeSource TravelTableSnapshot::sourceOf(
    std::shared_ptr<const TravelTableSnapshot> snapshot) {
    return [snapshot = std::move(snapshot)](double lat, double lon) {
        return snapshot->travelTimeFor(lat, lon);
    };
}

TravelTimeFunction TravelTableSnapshot::travelTimeFor(double epicenterLat,
                                                      double epicenterLon) const {
    // A pointer only: the function stays small enough to live without the heap.
    const TravelTableSnapshot* self = this;
    const auto global = [self](double depth, double distance, bool sWave) {
        return self->globalTravelTime(depth, distance, sWave);
    };
    if (isJapanRegion(epicenterLat, epicenterLon)) {
        return {m_jma, global};
    }
    return global;
}

double TravelTableSnapshot::globalTravelTime(double depthKm, double distanceKm, bool sWave) const {
    if (m_global != nullptr) {
        const double t = m_global->time(sWave, depthKm, distanceKm);
        if (isTravelTime(t)) {
            return t;
        }
    }
    return twoLayerTravelTime(depthKm, distanceKm, sWave);
}

}  // namespace varnek::travel_time
