/*
 * Locates an epicentre by trying grid positions and keeping the one whose triggers agree best on a
 * common origin time. estimate_epicenter runs search twice with one CandidateScorer: first widely
 * around the stations' mean position, then finely around the best candidate so far. The best
 * estimate is carried from the first pass into the second, so refinement can't make the residual
 * worse.
 */
#include "seismic/epicenter.h"

#include <algorithm>
#include <cmath>

namespace varnek_core::seismic::epicenter {

namespace {

constexpr double kEarthRadiusKm = 6371.0;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Longitude, latitude and origin time are three unknowns, so fewer arrivals can't settle them.
constexpr std::size_t kLeastTriggers = 3;

struct SearchPass {
    double step_degrees;
    int values_per_axis;
};

// Reaches 20 steps, or 10 degrees, to each side of the centre, with 41 x 41 = 1681 candidates.
constexpr SearchPass kCoarsePass{0.5, 41};
// Reaches 10 steps, or 0.5 degrees, to each side: one coarse step, so the gaps around the coarse
// winner are covered.
constexpr SearchPass kFinePass{0.05, 21};

// Distance on a flat projection around the pair's mean latitude; good enough
// within the few hundred kilometres a trigger network spans.
double local_distance_km(const Trigger& station, double longitude, double latitude) {
    const double dy = (station.latitude - latitude) * kRadiansPerDegree * kEarthRadiusKm;
    // A degree of longitude shrinks with the cosine of the latitude, from about 111 km at the
    // equator to about 56 km at 60 degrees.
    const double dx = (station.longitude - longitude) * kRadiansPerDegree *
                      std::cos(((latitude + station.latitude) * 0.5) * kRadiansPerDegree) *
                      kEarthRadiusKm;
    return std::sqrt(dx * dx + dy * dy);
}

// Holds references to the table and the triggers, which must outlive it, and needs at least one
// trigger. Each score call overwrites m_deviations, so one scorer can't serve several threads at
// once.
class CandidateScorer {
public:
    CandidateScorer(const travel_time::TravelTimeTable& table, const std::vector<Trigger>& triggers,
                    double depth_km)
        : m_table(table),
          m_triggers(triggers),
          m_depth_km(depth_km),
          m_relative_times(triggers.size()),
          m_deviations(triggers.size()) {
        double earliest = triggers.front().time_s;
        for (const Trigger& trigger : triggers) {
            earliest = std::min(earliest, trigger.time_s);
        }
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            m_relative_times[i] = triggers[i].time_s - earliest;
        }
    }

    EpicenterEstimate score(double longitude, double latitude) {
        const auto n = static_cast<double>(m_triggers.size());
        double deviation_sum = 0.0;
        for (std::size_t i = 0; i < m_triggers.size(); ++i) {
            const double distance = local_distance_km(m_triggers[i], longitude, latitude);
            const double predicted =
                travel_time::travel_time(m_table, m_depth_km, distance, travel_time::Phase::P);
            m_deviations[i] = m_relative_times[i] - predicted;
            deviation_sum += m_deviations[i];
        }
        // Each deviation is the origin time one station implies, and their mean is the origin with
        // the least squared error, so time needs no search of its own. Relative times 0, 2, 4 and
        // predictions 10, 12, 15 give -10, -10, -11, an origin of about -10.33 and a residual of
        // about 0.82.
        const double origin = deviation_sum / n;
        double squares = 0.0;
        for (const double deviation : m_deviations) {
            squares += (deviation - origin) * (deviation - origin);
        }
        // The sum isn't divided by the number of triggers, so residuals compare fairly only over
        // the same set.
        return {longitude, latitude, origin, std::sqrt(squares)};
    }

private:
    const travel_time::TravelTimeTable& m_table;
    const std::vector<Trigger>& m_triggers;
    double m_depth_km;
    std::vector<double> m_relative_times;
    std::vector<double> m_deviations;  // relative time minus predicted travel time
};

// Visits the pass's grid longitude-major; only a strictly smaller residual
// replaces the best, so ties keep the earlier candidate.
void search(CandidateScorer& scorer, const SearchPass& pass, double center_longitude,
            double center_latitude, std::optional<EpicenterEstimate>& best) {
    // The count per axis should be odd: 41 gives 20 and puts the middle candidate on the centre,
    // whereas 4 would give 1 and offsets from -1 to 2.
    const double half = (pass.values_per_axis - 1) / 2;
    for (int i = 0; i < pass.values_per_axis; ++i) {
        const double longitude = center_longitude + (i - half) * pass.step_degrees;
        for (int j = 0; j < pass.values_per_axis; ++j) {
            const double latitude = center_latitude + (j - half) * pass.step_degrees;
            const EpicenterEstimate candidate = scorer.score(longitude, latitude);
            if (!best || candidate.residual < best->residual) {
                best = candidate;
            }
        }
    }
}

}  // namespace

std::optional<EpicenterEstimate> estimate_epicenter(const travel_time::TravelTimeTable& table,
                                                    const std::vector<Trigger>& triggers,
                                                    double depth_km) {
    if (triggers.size() < kLeastTriggers) {
        return std::nullopt;
    }
    double longitude_sum = 0.0;
    double latitude_sum = 0.0;
    for (const Trigger& trigger : triggers) {
        longitude_sum += trigger.longitude;
        latitude_sum += trigger.latitude;
    }
    const auto n = static_cast<double>(triggers.size());

    CandidateScorer scorer(table, triggers, depth_km);
    std::optional<EpicenterEstimate> best;
    search(scorer, kCoarsePass, longitude_sum / n, latitude_sum / n, best);
    // The best is set by now, because search accepts its first candidate whatever its residual.
    const EpicenterEstimate coarse = *best;
    search(scorer, kFinePass, coarse.longitude, coarse.latitude, best);
    return best;
}

}  // namespace varnek_core::seismic::epicenter
