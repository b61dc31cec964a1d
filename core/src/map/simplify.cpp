/*
 * Thins a polyline to its ends plus the points that stand out by more than a tolerance.
 * Simplifier::simplify has rdp flag points in m_keep, then copies the flagged ones to m_kept in
 * input order. rdp sets flags but clears none, so its caller must size keep and mark both ends
 * first.
 */
#include "map/simplify.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnek_core::map::simplify {

namespace {

// Distance from p to the segment a-b (to a itself when a and b coincide).
double distance_to_segment(const geo::LonLat& p, const geo::LonLat& a, const geo::LonLat& b) {
    const double vx = b.lon - a.lon;
    const double vy = b.lat - a.lat;
    const double length_squared = vx * vx + vy * vy;
    double dx = p.lon - a.lon;
    double dy = p.lat - a.lat;
    if (length_squared != 0.0) {
        // The clamp keeps the nearest point within the segment: for a (0, 0), b (10, 0) and p (13,
        // 4), t is 1.3, lowered to 1, and the distance is 5.
        const double t = std::clamp((dx * vx + dy * vy) / length_squared, 0.0, 1.0);
        dx = p.lon - (a.lon + t * vx);
        dy = p.lat - (a.lat + t * vy);
    }
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void rdp(const geo::Line& line, std::size_t first, std::size_t last, double epsilon,
         std::vector<bool>& keep) {
    // Every span is settled on its own, so the order in which spans are taken
    // from the stack does not change which points are flagged.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [f, l] = spans.back();
        spans.pop_back();
        if (f + 1 >= l) {
            continue;
        }
        std::size_t farthest = f;
        double farthest_distance = 0.0;
        for (std::size_t i = f + 1; i < l; ++i) {
            const double d = distance_to_segment(line[i], line[f], line[l]);
            if (d > farthest_distance) {
                farthest = i;
                farthest_distance = d;
            }
        }
        // The negated test also settles the span when epsilon is NaN. If no distance was above
        // zero, farthest is still f, and with a negative epsilon the same span would be pushed
        // forever.
        if (!(farthest_distance > epsilon) || farthest == f) {
            continue;
        }
        keep[farthest] = true;
        spans.emplace_back(farthest, l);
        spans.emplace_back(f, farthest);
    }
}

geo::Line simplify_line(const geo::Line& line, double epsilon) {
    return Simplifier().simplify(line, epsilon);
}

const geo::Line& Simplifier::simplify(const geo::Line& line, double epsilon) {
    // This also keeps empty lines away from front() and size() - 1 below.
    if (line.size() < 3 || epsilon <= 0.0) {
        m_kept.assign(line.begin(), line.end());
        return m_kept;
    }
    m_keep.assign(line.size(), false);
    m_keep.front() = true;
    m_keep.back() = true;
    rdp(line, 0, line.size() - 1, epsilon, m_keep);
    m_kept.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (m_keep[i]) {
            m_kept.push_back(line[i]);
        }
    }
    return m_kept;
}

}  // namespace varnek_core::map::simplify
