/*
 * Works out cell spacing, extreme values and area per intensity class for a ground-motion grid.
 * Both summaries walk the cells through forEachValue(), which skips NaN and stops where the values
 * run out, so they agree on which cells count. Nothing is cached, so each call scans the grid
 * again.
 */
#include "products/shakemap_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace varnek {
namespace {

constexpr double kEarthRadiusSquaredKm2 = 40589753.12967744;  // (6371.0088 km)²
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The bounds are the coordinates of the first and last cell, so count cells span count - 1 steps:
// 10 to 12 with 5 cells gives 0.5. Fewer than two cells would divide by zero or a negative number.
double stepBetween(double from, double to, int count) {
    return count < 2 ? 0.0 : (to - from) / (count - 1);
}

// Calls visit(row, column, value) for every cell with data, rows from the
// south, columns from the west. A grid shorter than nx × ny is read as far
// as its values go.
template <typename Visit>
void forEachValue(const ShakemapGrid& grid, Visit visit) {
    const qsizetype cells = grid.values.size();
    for (int row = 0; row < grid.ny; ++row) {
        for (int column = 0; column < grid.nx; ++column) {
            // Widened before multiplying so that a large grid does not overflow int.
            const qsizetype index = qsizetype(row) * grid.nx + column;
            if (index >= cells) {
                return;
            }
            const double value = static_cast<double>(grid.values[index]);
            if (!std::isnan(value)) {
                visit(row, column, value);
            }
        }
    }
}

}  // namespace

double ShakemapGrid::dLon() const {
    return stepBetween(west, east, nx);
}

double ShakemapGrid::dLat() const {
    return stepBetween(south, north, ny);
}

std::optional<ShakemapGridExtent> ShakemapGrid::extent() const {
    double max = -std::numeric_limits<double>::infinity();
    double min = std::numeric_limits<double>::infinity();
    int maxColumn = 0;
    int maxRow = 0;
    forEachValue(*this, [&](int row, int column, double value) {
        min = std::min(min, value);
        if (value > max) {
            max = value;
            maxColumn = column;
            maxRow = row;
        }
    });
    // Still infinite when no finite value was visited, as in an empty or all-NaN grid.
    if (min == std::numeric_limits<double>::infinity()) {
        return std::nullopt;
    }
    return ShakemapGridExtent{toDisplay(metric, max), maxColumn, maxRow, toDisplay(metric, min)};
}

std::array<double, 10> ShakemapGrid::areaKmByMmiClass() const {
    std::array<double, 10> areas{};
    if (metric != ShakemapMetric::mmi) {
        return areas;
    }
    const double halfLatStep = dLat() / 2.0 * kRadiansPerDegree;
    const double lonStep = dLon() * kRadiansPerDegree;
    forEachValue(*this, [&](int row, int, double value) {
        const double latitude = (south + row * dLat()) * kRadiansPerDegree;
        // Area of a latitude-longitude cell on a sphere: R² · Δλ · |sin φ₂ - sin φ₁|, in radians.
        // A 1° × 1° cell centred on the equator gives about 12,364 km².
        const double cellArea =
            lonStep * kEarthRadiusSquaredKm2 *
            std::abs(std::sin(latitude + halfLatStep) - std::sin(latitude - halfLatStep));
        areas[static_cast<std::size_t>(shakemap::mmiClass(value) - 1)] += cellArea;
    });
    return areas;
}

}  // namespace varnek
