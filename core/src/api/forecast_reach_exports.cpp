/*
 * Keeps forecast regions in the Core and answers which of them a given earthquake reaches. The
 * first export takes flat arrays in which end offsets divide points into rings and rings into
 * regions, checks them, and builds a copy that replaces the earlier regions as a whole. The second
 * reads that copy and writes region numbers and class texts into the caller's arrays, so regions
 * have to be set before a query can find them.
 */
#include <cstring>
#include <span>

#include "api/core_handle.h"
#include "api/export_guard.h"
#include "seismic/forecast_reach.h"
#include "varnek_core.h"

namespace {

namespace forecast = varnek_core::seismic::forecast;

// Bytes per class text written by varnek_forecast_jma_near: "5-" and its NUL.
constexpr std::size_t kClassTextBytes = 3;

// Whether the ends rise (never fall) and the last is the count they divide.
bool ends_divide(std::span<const std::uint32_t> ends, std::size_t count) {
    // Ends 3, 7, 7 divide 7 points into runs of 3, 4 and 0, while 3, 2 is refused because it
    // falls. With no ends at all, previous stays 0 and only a count of 0 fits.
    std::uint32_t previous = 0;
    for (const std::uint32_t end : ends) {
        if (end < previous) {
            return false;
        }
        previous = end;
    }
    return std::size_t{previous} == count;
}

}  // namespace

extern "C" {

int32_t varnek_core_set_forecast_regions(Core* core, const double* points, size_t point_count,
                                         const uint32_t* ring_ends, size_t ring_count,
                                         const double* regions, const uint32_t* region_ring_ends,
                                         size_t region_count) {
    return varnek_core::api::guarded([&]() -> int32_t {
        // A null array is accepted when its count is 0. The refusals with -1 and -2 come before
        // the Core is touched, so the earlier regions stay in force.
        if (core == nullptr || (points == nullptr && point_count > 0) ||
            (ring_ends == nullptr && ring_count > 0) ||
            ((regions == nullptr || region_ring_ends == nullptr) && region_count > 0)) {
            return -1;
        }
        const std::span<const std::uint32_t> rings(ring_ends, ring_count);
        const std::span<const std::uint32_t> region_rings(region_ring_ends, region_count);
        if (!ends_divide(rings, point_count) || !ends_divide(region_rings, ring_count)) {
            return -2;
        }
        forecast::KeptRegions kept;
        // Each point is two doubles, hence the factor 2. The values are copied, so the caller may
        // release its arrays after the call.
        kept.points.assign(points, points + 2 * point_count);
        kept.ring_ends.assign(rings.begin(), rings.end());
        kept.regions.reserve(region_count);
        std::uint32_t first_ring = 0;
        for (std::size_t i = 0; i < region_count; ++i) {
            // Each region takes four doubles, and its rings run from the previous region's end up
            // to its own: ends 2 and 5 give the ranges 0 to 2 and 2 to 5, the end excluded.
            const double* region = regions + 4 * i;
            kept.regions.push_back(
                {region[0], region[1], region[2], region[3], first_ring, region_rings[i]});
            first_ring = region_rings[i];
        }
        forecast::add_radians(kept);
        core->forecast_regions = std::move(kept);
        return 0;
    });
}

int64_t varnek_forecast_jma_near(const Core* core, double mjma, double depth_km, double lon,
                                 double lat, uint32_t* regions, char* classes, size_t capacity) {
    return varnek_core::api::guarded([&]() -> int64_t {
        if (core == nullptr || ((regions == nullptr || classes == nullptr) && capacity > 0)) {
            return -1;
        }
        const std::vector<forecast::ReachedRegion> reached =
            forecast::forecast_within_reach(core->forecast_regions, mjma, depth_km, lon, lat);
        for (std::size_t i = 0; i < reached.size() && i < capacity; ++i) {
            regions[i] = reached[i].region;
            char* text = classes + kClassTextBytes * i;
            std::memset(text, 0, kClassTextBytes);
            std::memcpy(text, reached[i].intensity.data(), reached[i].intensity.size());
        }
        // The full number reached is returned even when it exceeds capacity: with 14 reached and
        // room for 10, ten are written and 14 comes back, so the caller can ask again with larger
        // arrays.
        return static_cast<int64_t>(reached.size());
    });
}

}  // extern "C"
