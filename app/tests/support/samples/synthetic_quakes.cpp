/*
 * Makes station positions and the triggers those stations would report for a known source, so that
 * an estimate can be compared with the truth. Random draws come from generators seeded by the
 * caller, which makes their order part of the result: adding or moving a draw changes the samples
 * that follow it. Onsets are first computed in seconds after the origin and shifted to the
 * earliest one only at the end, after sorting.
 */
#include "support/samples/synthetic_quakes.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "services/hypo/estimator/amplitude_model.h"
#include "services/hypo/flat_earth.h"

namespace varnek::testing {

namespace {

constexpr double kGridKm = 15.0;

// Uses about 110.574 km per degree of latitude and 111.32 km times the cosine of the centre's
// latitude per degree of longitude. At 60 degrees north 55.66 km east is therefore one degree.
LatLng offsetKm(LatLng centre, double eastKm, double northKm) {
    const double lat = centre.latitude + northKm / 110.574;
    const double lon =
        centre.longitude + eastKm / (111.32 * std::cos(centre.latitude * std::numbers::pi / 180.0));
    return {lat, lon};
}

}  // namespace

std::vector<LatLng> stationLayout(StationLayout layout, LatLng centre, int n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<LatLng> stations;
    switch (layout) {
        case StationLayout::grid15Km: {
            // One more than needed on each side, so there are always at least n nodes to choose
            // from: 10 stations give a side of 5 and 25 nodes, at offsets from -30 to 30 km.
            const int side = static_cast<int>(std::ceil(std::sqrt(n))) + 1;
            std::vector<std::pair<double, double>> nodes;
            for (int i = 0; i < side; ++i) {
                for (int j = 0; j < side; ++j) {
                    nodes.emplace_back((i - (side - 1) / 2.0) * kGridKm,
                                       (j - (side - 1) / 2.0) * kGridKm);
                }
            }
            // Many nodes are equally far from the centre; the stable sort keeps them in the order
            // they were made, so the same ones are chosen each time.
            std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
                return std::hypot(a.first, a.second) < std::hypot(b.first, b.second);
            });
            for (int k = 0; k < n; ++k) {
                stations.push_back(offsetKm(centre, nodes[k].first, nodes[k].second));
            }
            break;
        }
        case StationLayout::scatter: {
            // Gives each station 225 square km, as on the grid: 100 stations get a radius of about
            // 85 km. Up to 22 stations the 40 km minimum applies.
            const double radiusKm = std::max(40.0, kGridKm * std::sqrt(n / std::numbers::pi));
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            for (int k = 0; k < n; ++k) {
                // The square root spreads stations evenly over the area; a plain uniform radius
                // would crowd them at the centre.
                const double r = radiusKm * std::sqrt(unit(random));
                const double angle = 2.0 * std::numbers::pi * unit(random);
                stations.push_back(offsetKm(centre, r * std::cos(angle), r * std::sin(angle)));
            }
            break;
        }
        case StationLayout::oneSidedCoast: {
            std::uniform_real_distribution<double> east(-160.0, -30.0);
            std::uniform_real_distribution<double> north(-70.0, 70.0);
            for (int k = 0; k < n; ++k) {
                // Drawn in its own statement because C++ does not fix the order in which arguments
                // are evaluated, and the order of draws decides the layout.
                const double x = east(random);
                stations.push_back(offsetKm(centre, x, north(random)));
            }
            break;
        }
    }
    return stations;
}

SyntheticQuake syntheticQuake(const SyntheticSource& source, const std::vector<LatLng>& stations,
                              const SyntheticOptions& options) {
    std::mt19937 random(options.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::uniform_real_distribution<double> lateBy(10.0, 30.0);
    const travel_time::TravelTimeFunction travel = options.arrivals(source.lat, source.lon);
    const int n = static_cast<int>(stations.size());

    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    // Marks an exact number of stations instead of deciding for each by chance: a share of 0.25 of
    // 10 stations rounds to 3. The share must lie between 0 and 1, as the count indexes the
    // shuffled order.
    const int lateCount = static_cast<int>(std::lround(options.lateShare * n));
    std::vector<bool> late(static_cast<std::size_t>(n), false);
    for (int k = 0; k < lateCount; ++k) {
        late[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = true;
    }

    struct Made {
        HypoTrigger trigger;
        bool late = false;
    };
    std::vector<Made> made;
    double lastS = 0.0;
    for (int i = 0; i < n; ++i) {
        const LatLng& at = stations[static_cast<std::size_t>(i)];
        const double distance =
            flat_earth::distanceKm(source.lat, source.lon, at.latitude, at.longitude);
        // Straight-line distance to the source, kept to at least 3 km for the amplitude model: 30
        // km away and 40 km deep gives 50.
        const double hypocentral = std::max(3.0, std::hypot(distance, source.depthKm));
        HypoTrigger trigger;
        trigger.stationId = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
        trigger.lat = at.latitude;
        trigger.lon = at.longitude;
        trigger.network = QStringLiteral("knet");
        // The noise is drawn even when its scale is 0, so changing the scale leaves the other
        // draws as they were.
        trigger.onset =
            travel(source.depthKm, distance, false) + options.onsetNoiseS * gauss(random);
        if (late[static_cast<std::size_t>(i)]) {
            trigger.onset += lateBy(random);
        }
        trigger.peakIntensity =
            AmplitudeModel::intensity(source.magnitude, hypocentral, source.depthKm) +
            options.intensityNoise * gauss(random);
        trigger.onsetSigma = std::max(options.onsetNoiseS, 0.2);
        trigger.confidence = 0.9;
        trigger.quality = 0.8;
        trigger.lagFactor = 0.2;
        // Uses the plain S time, without the noise or delay given to the onset.
        lastS = std::max(lastS, travel(source.depthKm, distance, true));
        made.push_back({trigger, late[static_cast<std::size_t>(i)]});
    }
    // The late flag travels with its trigger through the sort, which keeps both output lists in
    // step.
    std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
        return a.trigger.onset < b.trigger.onset;
    });
    // With a first onset of 4.2 s, one at 6.0 becomes 1.8 and the origin lies at -4.2. A last S
    // arrival at 20 s and a wait of 12 s put nowRel at 27.8.
    const double first = made.empty() ? 0.0 : made.front().trigger.onset;
    SyntheticQuake quake;
    for (Made& m : made) {
        m.trigger.onset -= first;
        quake.input.triggers.append(m.trigger);
        quake.late.push_back(m.late);
    }
    quake.originRel = -first;
    quake.input.nowRel = lastS - first + options.nowAfterLastS;
    return quake;
}

}  // namespace varnek::testing
