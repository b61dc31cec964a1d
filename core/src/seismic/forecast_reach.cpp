#include "seismic/forecast_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/wgs84.h"
#include "parallel/spread.h"
#include "seismic/intensity.h"

namespace varnek_core::seismic::forecast {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The reach pre-test's sphere, of the Earth's mean radius.
constexpr double kMeanEarthDiameterKm = 12742.0;
// How far a great circle on that sphere may be from the WGS-84 geodesic, relative.
constexpr double kSphereSlack = 0.01;
// The reach test is cheap for most regions, but a site search walks a region's rings:
// a hundred reached regions take a few hundred microseconds on one thread.
constexpr std::size_t kRegionsPerTask = 256;

struct Site {
    double lon;
    double lat;
};

double sphere_km(const Site& a, const Site& b) {
    const double phi1 = a.lat * kRadiansPerDegree;
    const double phi2 = b.lat * kRadiansPerDegree;
    const double half_d_phi = std::sin((b.lat - a.lat) * kRadiansPerDegree / 2.0);
    const double half_d_lambda = std::sin((b.lon - a.lon) * kRadiansPerDegree / 2.0);
    const double h =
        half_d_phi * half_d_phi + std::cos(phi1) * std::cos(phi2) * half_d_lambda * half_d_lambda;
    return kMeanEarthDiameterKm * std::asin(std::sqrt(h));
}

double geodesic_km(const Site& a, const Site& b) {
    return double(geo::wgs84::distance_km(a.lat, a.lon, b.lat, b.lon));
}

// A ring's points as (longitude, latitude) pairs, in degrees and in radians.
struct RingView {
    const double* points;
    const double* radians;
    std::size_t count;

    Site at(std::size_t i) const { return {points[2 * i], points[2 * i + 1]}; }
};

double to_radians(double degrees) {
    return degrees * kPi / 180.0;
}

bool ring_holds(const RingView& ring, const Site& point) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.count - 1; i < ring.count; j = i++) {
        const Site a = ring.at(i);
        const Site b = ring.at(j);
        // The tiny term keeps a horizontal edge from dividing by zero; such an
        // edge never passes the first test anyway.
        if ((a.lat > point.lat) != (b.lat > point.lat) &&
            point.lon < (b.lon - a.lon) * (point.lat - a.lat) / (b.lat - a.lat + 1e-15) + a.lon) {
            inside = !inside;
        }
    }
    return inside;
}

// The nearest point of the ring's edges, measured in a plane of equal-distance
// degrees at the point's latitude.
Site nearest_on_ring(const RingView& ring, const Site& point) {
    if (ring.count == 0) {
        return point;
    }
    struct Flat {
        double x;
        double y;
    };
    const double cos_lat = std::cos(to_radians(point.lat));
    // The ring's radians are made once, when the regions are kept.
    const auto flat = [cos_lat, &ring](std::size_t i) {
        return Flat{ring.radians[2 * i] * cos_lat, ring.radians[2 * i + 1]};
    };
    const Flat origin{to_radians(point.lon) * cos_lat, to_radians(point.lat)};
    const auto squared_to = [&origin](const Flat& q) {
        const double dx = q.x - origin.x;
        const double dy = q.y - origin.y;
        return dx * dx + dy * dy;
    };
    Site best = ring.at(0);
    double best_distance = std::numeric_limits<double>::infinity();
    Flat b = flat(0);
    for (std::size_t i = 0; i < ring.count; ++i) {
        const Flat a = b;
        b = flat(i + 1 < ring.count ? i + 1 : 0);
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        if (dx == 0.0 && dy == 0.0) {
            const double d = squared_to(a);
            if (d < best_distance) {
                best_distance = d;
                best = ring.at(i);
            }
            continue;
        }
        const double t = std::clamp(
            ((origin.x - a.x) * dx + (origin.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const Flat q{a.x + t * dx, a.y + t * dy};
        const double d = squared_to(q);
        if (d < best_distance) {
            best_distance = d;
            best = Site{q.x * 180.0 / kPi / cos_lat, q.y * 180.0 / kPi};
        }
    }
    return best;
}

// The epicentre when a ring holds it, else the nearest ring point; of several
// rings, a later one wins only when strictly nearer in whole kilometres.
Site forecast_site(const KeptRegions& kept, const KeptRegion& region, const Site& epicentre) {
    const auto ring = [&](std::uint32_t r) {
        const std::uint32_t begin = r == 0 ? 0 : kept.ring_ends[r - 1];
        return RingView{kept.points.data() + 2 * std::size_t{begin},
                        kept.radians.data() + 2 * std::size_t{begin},
                        std::size_t{kept.ring_ends[r] - begin}};
    };
    for (std::uint32_t r = region.first_ring; r != region.ring_end; ++r) {
        if (ring(r).count > 0 && ring_holds(ring(r), epicentre)) {
            return epicentre;
        }
    }
    if (region.ring_end - region.first_ring == 1) {
        return nearest_on_ring(ring(region.first_ring), epicentre);
    }
    Site site = epicentre;
    if (region.ring_end != region.first_ring && ring(region.first_ring).count > 0) {
        site = ring(region.first_ring).at(0);
    }
    double nearest_km = std::numeric_limits<double>::infinity();
    for (std::uint32_t r = region.first_ring; r != region.ring_end; ++r) {
        const Site point = nearest_on_ring(ring(r), epicentre);
        const double km = geodesic_km(epicentre, point);
        if (km < nearest_km) {
            nearest_km = km;
            site = point;
        }
    }
    return site;
}

}  // namespace

void add_radians(KeptRegions& kept) {
    kept.radians.resize(kept.points.size());
    std::transform(kept.points.begin(), kept.points.end(), kept.radians.begin(), to_radians);
}

double effective_radius_km(double magnitude) {
    if (magnitude <= 4.5) {
        return 150;
    }
    if (magnitude <= 5) {
        return 200;
    }
    if (magnitude <= 6) {
        return 400;
    }
    if (magnitude <= 7) {
        return 700;
    }
    return 1000;
}

std::vector<ReachedRegion> forecast_within_reach(const KeptRegions& kept, double mjma,
                                                 double depth_km, double lon, double lat) {
    const Site epicentre{lon, lat};
    const double limit_km = kReachFactor * effective_radius_km(mjma);
    // Empty for a region out of reach.
    std::vector<std::string_view> classes(kept.regions.size());
    parallel::spread(kept.regions.size(), kRegionsPerTask, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) {
            const KeptRegion& region = kept.regions[i];
            const Site center{region.center_lon, region.center_lat};
            // The sphere stays within 0.6 % of the ellipsoid, so a region beyond reach on it
            // by more than that needs no exact geodesic.
            if (sphere_km(epicentre, center) * (1.0 - kSphereSlack) - 1.0 - region.radius_km >
                    limit_km ||
                geodesic_km(epicentre, center) - region.radius_km > limit_km) {
                continue;
            }
            const Site site = forecast_site(kept, region, epicentre);
            classes[i] = intensity::shindo_at_point(site.lon, site.lat, mjma, depth_km, lon, lat,
                                                    region.amplification);
        }
    });
    std::vector<ReachedRegion> reached;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (!classes[i].empty() && intensity::parse_shindo_to_number(classes[i]) > 0.0) {
            reached.push_back({static_cast<std::uint32_t>(i), classes[i]});
        }
    }
    std::stable_sort(reached.begin(), reached.end(),
                     [](const ReachedRegion& a, const ReachedRegion& b) {
                         return intensity::parse_shindo_to_number(a.intensity) >
                                intensity::parse_shindo_to_number(b.intensity);
                     });
    return reached;
}

}  // namespace varnek_core::seismic::forecast
