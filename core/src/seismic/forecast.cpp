/*
 * Forecasts an intensity class for each region from one earthquake's magnitude, depth and
 * position, and lists the regions from strongest to weakest. rank_regions has region_class
 * estimate the regions, in parallel when there is enough work, and then sorts region indices by
 * the numeric value of their classes. forecast_jma_regions turns that ranking into records and
 * repeats those at warning level in a second list.
 */
#include "seismic/forecast.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

#include "parallel/spread.h"
#include "seismic/intensity.h"

namespace varnek_core::seismic::forecast {

namespace {

constexpr std::string_view kStrongestClass = "7";
constexpr double kWarningClassValue = 5.0;  // "5-"
constexpr double kCentroidAmplification = 1.0;
// Point estimates per pool task (a hundred microseconds of work or more).
constexpr std::size_t kPointsPerTask = 1024;

// Converts the target of 1024 estimates into a number of regions by their average size: 200
// regions of 20 points make 4000 estimates, so a task takes 51 regions. The result is at least 1,
// even for no regions or very large ones, as a range's grain must be positive.
std::size_t regions_per_task(const std::vector<ForecastRegion>& regions) {
    std::size_t estimates = 0;
    for (const ForecastRegion& region : regions) {
        // A region without points still costs up to one estimate, at its centroid.
        estimates += std::max<std::size_t>(region.points.size(), 1);
    }
    return std::max<std::size_t>(
        kPointsPerTask * regions.size() / std::max<std::size_t>(estimates, 1), 1);
}

}  // namespace

// A region takes the strongest class among its points; the centroid stands in only when there are
// none.
std::string_view region_class(double mjma, double depth_km, double lon, double lat,
                              const ForecastRegion& region) {
    if (region.points.empty()) {
        if (!region.centroid) {
            return "0";
        }
        const auto [site_lon, site_lat] = *region.centroid;
        return intensity::shindo_at_point(site_lon, site_lat, mjma, depth_km, lon, lat,
                                          kCentroidAmplification);
    }
    std::string_view best = "0";
    double best_value = 0.0;
    for (const ObservationPoint& point : region.points) {
        const std::string_view point_class =
            intensity::shindo_at_point(point.lon, point.lat, mjma, depth_km, lon, lat, point.arv);
        const double value = intensity::parse_shindo_to_number(point_class);
        if (value > best_value) {
            best = point_class;
            best_value = value;
        }
        // No later point can beat the strongest class, so the rest are skipped.
        if (best == kStrongestClass) {
            break;
        }
    }
    return best;
}

// The index is a region's place in the input, as stored in order, not its rank.
bool Ranking::warns(std::size_t i) const {
    return intensity::parse_shindo_to_number(classes[i]) >= kWarningClassValue;
}

Ranking rank_regions(double mjma, double depth_km, double lon, double lat,
                     const std::vector<ForecastRegion>& regions) {
    Ranking ranking;
    std::vector<std::string_view>& classes = ranking.classes;
    // Sized before the tasks start, so each one writes only its own elements and no lock is
    // needed.
    classes.resize(regions.size());
    const auto estimate = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) {
            classes[i] = region_class(mjma, depth_km, lon, lat, regions[i]);
        }
    };
    parallel::spread(regions.size(), regions_per_task(regions), estimate);

    std::vector<double> values(regions.size());
    std::transform(classes.begin(), classes.end(), values.begin(),
                   intensity::parse_shindo_to_number);
    ranking.order.resize(regions.size());
    std::iota(ranking.order.begin(), ranking.order.end(), std::size_t{0});
    // Starting from ascending indices, the stable sort keeps equal regions in input order: values
    // 3, 5, 3 give 1, 0, 2.
    std::stable_sort(ranking.order.begin(), ranking.order.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
    return ranking;
}

ForecastResult forecast_jma_regions(double mjma, double depth_km, double lon, double lat,
                                    const std::vector<ForecastRegion>& regions) {
    const Ranking ranking = rank_regions(mjma, depth_km, lon, lat, regions);
    ForecastResult result;
    result.forecast.reserve(regions.size());
    for (const std::size_t i : ranking.order) {
        RegionForecast entry{regions[i].code, regions[i].name, std::string(ranking.classes[i])};
        if (ranking.warns(i)) {
            // Copied here before the move below empties the entry. Both lists follow the ranking,
            // so the warning areas match the leading entries of the forecast.
            result.warning_areas.push_back(entry);
        }
        result.forecast.push_back(std::move(entry));
    }
    return result;
}

}  // namespace varnek_core::seismic::forecast
