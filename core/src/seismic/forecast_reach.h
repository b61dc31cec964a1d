#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The regional forecast over regions the handle keeps: which regions an event
// reaches, where in each the intensity is estimated, and its class there.
namespace varnek_core::seismic::forecast {

// One region (or one part of a region of several parts), its rings held by KeptRegions.
struct KeptRegion {
    double center_lon = 0.0;
    double center_lat = 0.0;
    double radius_km = 0.0;      // the region's extent around its centre
    double amplification = 1.0;  // of peak ground velocity at its sites
    std::uint32_t first_ring = 0;
    std::uint32_t ring_end = 0;  // one past the region's last ring, its outer ring first
};

struct KeptRegions {
    std::vector<double> points;            // (longitude, latitude) pairs, ring after ring
    std::vector<double> radians;           // the same pairs in radians, made by add_radians()
    std::vector<std::uint32_t> ring_ends;  // one past each ring's last point
    std::vector<KeptRegion> regions;
};

// Makes the radians of the kept points; the caller fills the rest first.
void add_radians(KeptRegions& kept);

struct ReachedRegion {
    std::uint32_t region;        // index in KeptRegions::regions
    std::string_view intensity;  // class text "1" .. "7"
};

// Regions further than this many effective radii (by magnitude) beyond their own
// radius are not forecast.
inline constexpr double kReachFactor = 1.8;

// The felt radius in km of an event of this magnitude.
double effective_radius_km(double magnitude);

// The regions within reach of the event at (lon, lat), each estimated at the
// epicentre when one of its rings holds it, else at its nearest ring point;
// strongest class first, regions of one class in their order, class "0" left out.
// On the worker pool when there are many regions.
std::vector<ReachedRegion> forecast_within_reach(const KeptRegions& kept, double mjma,
                                                 double depth_km, double lon, double lat);

}  // namespace varnek_core::seismic::forecast
