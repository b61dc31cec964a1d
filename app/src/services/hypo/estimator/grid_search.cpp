// Where the search starts: groups of stations, a coarse grid over each, the first stations.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "services/hypo/estimator/estimator_parts.h"
#include "services/hypo/flat_earth.h"

namespace varnek {

namespace {

constexpr double kJoinDistanceKm = 150.0;
constexpr int kMinGroupSize = 3;
// The grouping compares every pair, so this cap bounds it at 300 * 299 / 2 = 44850 pairs.
constexpr qsizetype kMaxGroupedTriggers = 300;
constexpr int kMaxGroups = 3;
constexpr double kSearchGridCells = 600.0;
constexpr double kMinGridStepDeg = 0.4;
constexpr double kShallowGridKm = 12.0;
constexpr double kDeepGridKm = 60.0;
constexpr double kStationDepthKm = 15.0;
constexpr double kStationStepKm = 40.0;
constexpr double kStationCandidateKm = 40.0;
constexpr double kDeepCopyKm = 250.0;

double cosDeg(double degrees) {
    return std::cos(degrees * std::numbers::pi / 180.0);
}

// Root of i, halving the path on the way.
int rootOf(std::vector<int>& parent, int i) {
    // A root is its own parent, which ends the walk. Each step points the node at its grandparent,
    // so later lookups through it are shorter.
    while (parent[static_cast<std::size_t>(i)] != i) {
        auto& up = parent[static_cast<std::size_t>(i)];
        up = parent[static_cast<std::size_t>(up)];
        i = up;
    }
    return i;
}

// Input order is kept, which coarse() relies on when it takes the first stations. A not-a-number
// quality fails the comparison and drops out.
QList<HypoTrigger> withQualityAtLeast(const QList<HypoTrigger>& triggers, double minQuality) {
    QList<HypoTrigger> kept;
    for (const HypoTrigger& trigger : triggers) {
        if (trigger.quality >= minQuality) {
            kept.append(trigger);
        }
    }
    return kept;
}

// The triggers the grid is built on: the good picks when there are enough of them.
QList<HypoTrigger> trustedOf(const QList<HypoTrigger>& triggers) {
    // Qualities of 0.9, 0.7, 0.65, 0.5 and 0.2 give only three good picks, one too few, so the
    // four at 0.45 or above are returned. If neither threshold leaves enough picks, the whole list
    // is used, whatever its quality.
    if (QList<HypoTrigger> good = withQualityAtLeast(triggers, 0.6); good.size() >= 4) {
        return good;
    }
    if (QList<HypoTrigger> fair = withQualityAtLeast(triggers, 0.45); fair.size() >= 3) {
        return fair;
    }
    return triggers;
}

}  // namespace

// Groups are the connected components of a union-find: two triggers that don't match directly
// still share a group when a chain of matching ones links them. The result holds indices into the
// given list, largest group first.
std::vector<std::vector<int>> hypo_estimator::clusterTriggers(const QList<HypoTrigger>& triggers) {
    const int n = static_cast<int>(triggers.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const HypoTrigger& a = triggers[i];
            const HypoTrigger& b = triggers[j];
            const double distance = flat_earth::distanceKm(a.lat, a.lon, b.lat, b.lon);
            // The onset difference may grow with distance: 6 s at the same place, 31 s at 100 km
            // and 43.5 s at the 150 km limit.
            if (distance <= kJoinDistanceKm &&
                std::abs(a.onset - b.onset) <= distance / 4.0 + 6.0) {
                const int rootI = rootOf(parent, i);
                const int rootJ = rootOf(parent, j);
                // Roots are linked, not the triggers themselves, so whole groups merge. When both
                // already share a root this writes the value that is there.
                parent[static_cast<std::size_t>(rootI)] = rootJ;
            }
        }
    }
    std::vector<std::vector<int>> groups;
    std::vector<int> groupOfRoot(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        // Walking the triggers in order numbers the groups by their earliest member and leaves the
        // indices in each group ascending.
        int& group = groupOfRoot[static_cast<std::size_t>(rootOf(parent, i))];
        if (group < 0) {
            group = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(group)].push_back(i);
    }
    // Triggers in groups of one or two end up in no group at all.
    std::erase_if(groups, [](const std::vector<int>& g) { return g.size() < kMinGroupSize; });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return groups;
}

std::vector<QList<HypoTrigger>> HypoEstimator::clusters(const QList<HypoTrigger>& triggers) {
    // The indices returned below refer to this shortened list, so the triggers must be read from
    // it.
    const QList<HypoTrigger> cut = triggers.first(std::min(triggers.size(), kMaxGroupedTriggers));
    std::vector<QList<HypoTrigger>> groups;
    for (const std::vector<int>& indices : hypo_estimator::clusterTriggers(cut)) {
        QList<HypoTrigger>& group = groups.emplace_back();
        for (const int i : indices) {
            group.append(cut[i]);
        }
    }
    // With no group of three or more, the triggers form one group together, so the grid still has
    // a box to cover.
    if (groups.empty()) {
        groups.push_back(cut);
    }
    return groups;
}

// The group only sets the box to scan; the cost of each point comes from the whole search set.
// Only arrival times count here, which is why the quiet set is empty and the current time is
// passed as 0.
std::vector<HypoEstimator::Candidate> HypoEstimator::gridSearch(const QList<HypoTrigger>& group,
                                                                const PickSet& search, int keep) {
    if (group.isEmpty()) {
        return {};
    }
    double south = group.front().lat;
    double north = south;
    double west = group.front().lon;
    double east = west;
    for (const HypoTrigger& trigger : group) {
        south = std::min(south, trigger.lat);
        north = std::max(north, trigger.lat);
        west = std::min(west, trigger.lon);
        east = std::max(east, trigger.lon);
    }
    // Margin in degrees on each side: an extent of 2 degrees gives 1.6, raised to 2.5; 5 degrees
    // gives 4; 10 degrees gives 8, cut to 6.
    const double margin = std::clamp(0.8 * std::max(north - south, east - west), 2.5, 6.0);
    south -= margin;
    north += margin;
    west -= margin;
    east += margin;
    // A station off the globe would make the walk below endless.
    if (!std::isfinite(south + north + west + east)) {
        return {};
    }
    // Dividing the longitude step by this keeps cells roughly square on the ground: at 60 degrees
    // latitude it is 0.5 and the step doubles. The floor of 0.2 limits the stretch to five times
    // near the poles.
    const double c = std::max(cosDeg((south + north) / 2.0), 0.2);
    // Aims at about 600 cells whatever the box size. A 20 by 20 degree box at the equator gets
    // sqrt(400 / 600), about 0.82 degrees; small boxes stop at 0.4 and have fewer cells.
    const double step = std::max(std::sqrt((north - south) * (east - west) * c / kSearchGridCells),
                                 kMinGridStepDeg);
    std::vector<Candidate> cells;
    for (double lat = south; lat <= north; lat += step) {
        for (double lon = west; lon <= east; lon += step / c) {
            const double shallow = eval(search, QuietSet::empty(), 0.0, lat, lon, kShallowGridKm,
                                        /*useAmp=*/false, /*useQuiet=*/false);
            const double deep = eval(search, QuietSet::empty(), 0.0, lat, lon, kDeepGridKm,
                                     /*useAmp=*/false, /*useQuiet=*/false);
            // One candidate per point, at the cheaper of the two depths; a tie goes to the shallow
            // one.
            cells.push_back(deep < shallow ? Candidate{lat, lon, kDeepGridKm, deep}
                                           : Candidate{lat, lon, kShallowGridKm, shallow});
        }
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    std::vector<Candidate> kept;
    for (const Candidate& cell : cells) {
        if (static_cast<int>(kept.size()) >= keep) {
            break;
        }
        // A cell within three steps of a cheaper one already kept is skipped, so the starts spread
        // over separate minima instead of crowding around the best.
        const bool crowded = std::any_of(kept.begin(), kept.end(), [&](const Candidate& other) {
            const double dLat = cell.lat - other.lat;
            const double dLon = (cell.lon - other.lon) * c;
            return std::sqrt(dLat * dLat + dLon * dLon) <= 3.0 * step;
        });
        if (!crowded) {
            kept.push_back(cell);
        }
    }
    for (Candidate& cell : kept) {
        // The first refinement step is 0.6 of a grid step in kilometres, at 111 km per degree: a
        // step of 0.4 degrees gives about 27 km.
        cell.stepKm = 0.6 * 111.0 * step;
    }
    return kept;
}

std::vector<HypoEstimator::Candidate> HypoEstimator::coarse(const QList<HypoTrigger>& triggers,
                                                            const PickSet& search) {
    const QList<HypoTrigger> trusted = trustedOf(triggers);
    const std::vector<QList<HypoTrigger>> groups = clusters(trusted);
    // A single group may offer eight starts; several offer four each, at most twelve from three
    // groups.
    const int keep = groups.size() == 1 ? 8 : 4;
    std::vector<Candidate> candidates;
    for (std::size_t g = 0; g < groups.size() && g < kMaxGroups; ++g) {
        const std::vector<Candidate> cells = gridSearch(groups[g], search, keep);
        candidates.insert(candidates.end(), cells.begin(), cells.end());
    }
    // The first stations themselves, unless the grid already offers a point near them.
    for (qsizetype i = 0; i < trusted.size() && i < kMaxGroups; ++i) {
        const HypoTrigger& station = trusted[i];
        const bool covered =
            std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& other) {
                return flat_earth::distanceKm(other.lat, other.lon, station.lat, station.lon) <=
                       kStationCandidateKm;
            });
        if (!covered) {
            // This point is not evaluated here and enters the sort below with a cost of 0.
            candidates.push_back({station.lat, station.lon, kStationDepthKm, 0.0, kStationStepKm});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    if (candidates.empty()) {
        return {};
    }
    // The grid only tries 12 and 60 km, so the front candidate is repeated at 250 km to give deep
    // events a start. Appended after the sort, it comes last in this list.
    Candidate deepCopy = candidates.front();
    deepCopy.depthKm = kDeepCopyKm;
    candidates.push_back(deepCopy);
    return candidates;
}

}  // namespace varnek
