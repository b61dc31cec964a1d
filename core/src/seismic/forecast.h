#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which JMA intensity class to expect in each administrative region for one
// event, strongest first, and which regions reach class "5-" or above.
namespace varnek_core::seismic::forecast {

using Position = std::array<double, 2>;  // longitude, latitude (degrees)
using Ring = std::vector<Position>;
using Polygon = std::vector<Ring>;

// A site where the intensity is estimated, with its amplification of peak
// ground velocity.
struct ObservationPoint {
    double lon = 0.0;
    double lat = 0.0;
    double arv = 0.0;
};

struct ForecastRegion {
    std::string code;
    std::string name;
    // The outline travels with the region but takes no part in the estimate.
    std::vector<Polygon> polygons;
    std::vector<ObservationPoint> points;
    // Stands in for the points (with amplification 1.0) when there are none.
    std::optional<Position> centroid;
};

struct RegionForecast {
    std::string code;
    std::string name;
    std::string intensity;  // class text "0" .. "7"
};

struct ForecastResult {
    std::vector<RegionForecast> forecast;       // every region, strongest class first
    std::vector<RegionForecast> warning_areas;  // the entries of class "5-" or above
};

// The region's strongest point class; "0" when it has neither points nor a
// centroid.
std::string_view region_class(double mjma, double depth_km, double lon, double lat,
                              const ForecastRegion& region);

// The class of every region (in the request's order) and the order in which
// the answer lists them: strongest class first, regions of one class in the
// request's order.
struct Ranking {
    std::vector<std::string_view> classes;
    std::vector<std::size_t> order;

    // Whether region i reaches class "5-" or above.
    bool warns(std::size_t i) const;
};

// Classes of all regions, computed on the worker pool, then ranked. lon and lat
// are the epicentre.
Ranking rank_regions(double mjma, double depth_km, double lon, double lat,
                     const std::vector<ForecastRegion>& regions);

// The ranking as records.
ForecastResult forecast_jma_regions(double mjma, double depth_km, double lon, double lat,
                                    const std::vector<ForecastRegion>& regions);

}  // namespace varnek_core::seismic::forecast
