/*
 * Decides from picked stations alone, without a solved hypocentre, whether a group of them is
 * shaking together, and keeps the triggers of that group for display. updateShakeBox marks the
 * stations whose rise is recent and backed by neighbours in boxSupported, lets risingCluster
 * choose a group, and tests whether its onsets spread plausibly over its extent. The times in
 * core.boxSinceT and core.boxLastT delay the first appearance and hold the box through short gaps.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "services/hypo/flat_earth.h"
#include "services/hypo/hypo_service.h"

namespace varnek {

namespace {

// Limits the pairwise distance work in risingCluster: 300 stations make 44850 pairs.
constexpr std::size_t kBoxMaxStations = 300;
constexpr double kBoxLinkKm = 60.0;
constexpr int kBoxRisingNeeded = 4;
constexpr double kBoxShowAfterS = 2.0;
constexpr double kBoxHoldS = 6.0;
// A station counts as rising while its last rise is at most this old, s.
constexpr double kBoxRiseWindowS = 3.0;
// The span of a group is measured over its first stations only.
constexpr std::size_t kBoxSpanStations = 60;

}  // namespace

namespace hypo_service {

// Links stations by union-find and returns the indices of the group with the most rising members,
// or nothing if no group has four. Links chain: with three stations in a row 50 km apart, the
// outer two are 100 km from each other but still share a group.
std::vector<int> risingCluster(const std::vector<BoxEntry>& entries) {
    const int n = int(entries.size());
    if (n < kBoxRisingNeeded) {
        return {};
    }
    std::vector<int> parent(std::size_t(n), 0);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&parent](int i) {
        while (parent[std::size_t(i)] != i) {
            // Shortens the path on the way up, which keeps later lookups cheap.
            parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
            i = parent[std::size_t(i)];
        }
        return i;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const BoxEntry& a = entries[std::size_t(i)];
            const BoxEntry& b = entries[std::size_t(j)];
            if (flat_earth::distanceKm(a.lat, a.lon, b.lat, b.lon) <= kBoxLinkKm) {
                const int rootA = find(i);
                const int rootB = find(j);
                if (rootA != rootB) {
                    parent[std::size_t(rootA)] = rootB;
                }
            }
        }
    }
    // Groups in the order of their first member.
    std::vector<int> groupOfRoot(std::size_t(n), -1);
    std::vector<std::vector<int>> groups;
    std::vector<int> rising;
    for (int i = 0; i < n; ++i) {
        int& group = groupOfRoot[std::size_t(find(i))];
        if (group < 0) {
            group = int(groups.size());
            groups.emplace_back();
            rising.push_back(0);
        }
        groups[std::size_t(group)].push_back(i);
        // Stations that are not rising belong to the group and may connect it, but do not count
        // towards the four.
        rising[std::size_t(group)] += entries[std::size_t(i)].rising ? 1 : 0;
    }
    int best = -1;
    for (int g = 0; g < int(groups.size()); ++g) {
        // The strict comparison keeps the earlier group on a tie, so equal input gives an equal
        // choice.
        if (rising[std::size_t(g)] >= kBoxRisingNeeded &&
            (best < 0 || rising[std::size_t(g)] > rising[std::size_t(best)])) {
            best = g;
        }
    }
    return best < 0 ? std::vector<int>{} : groups[std::size_t(best)];
}

}  // namespace hypo_service

// At least half of the neighbours, rounded up, must have an onset that fits: 5 neighbours need 3.
// A neighbour 30 km away may differ by 30 / 3 + 4 = 14 s. With one neighbour or none the answer is
// no.
bool HypoService::boxSupported(const StationTrack& track) const {
    const std::vector<TrackNeighbor> neighbours = m_core->tracker.neighbors(track, 6, 50.0);
    if (neighbours.size() <= 1) {
        return false;
    }
    int agreeing = 0;
    for (const TrackNeighbor& neighbour : neighbours) {
        const StationTrack& other = *neighbour.track;
        if (other.state != TrackState::quiet && !std::isnan(other.onsetT) &&
            std::abs(track.onsetT - other.onsetT) <= neighbour.distanceKm / 3.0 + 4.0) {
            ++agreeing;
        }
    }
    return agreeing >= int((neighbours.size() + 1) / 2);
}

void HypoService::updateShakeBox(double now) {
    Core& core = *m_core;
    std::vector<const StationTrack*> candidates;
    for (const StationTrack* track : core.tracker.alerts()) {
        if (track->state == TrackState::picked) {
            candidates.push_back(track);
        }
    }
    if (candidates.size() > kBoxMaxStations) {
        // Latest rise first; a track that never rose goes last.
        std::ranges::stable_sort(candidates, [](const StationTrack* a, const StationTrack* b) {
            // NaN is replaced because it would break the strict order that the sort relies on.
            const double ta =
                std::isnan(a->lastRiseT) ? -std::numeric_limits<double>::infinity() : a->lastRiseT;
            const double tb =
                std::isnan(b->lastRiseT) ? -std::numeric_limits<double>::infinity() : b->lastRiseT;
            return ta > tb;
        });
        candidates.resize(kBoxMaxStations);
    }
    std::vector<hypo_service::BoxEntry> entries;
    entries.reserve(candidates.size());
    for (const StationTrack* track : candidates) {
        const bool rising = track->state != TrackState::quiet && !std::isnan(track->lastRiseT) &&
                            now - track->lastRiseT <= kBoxRiseWindowS && boxSupported(*track);
        entries.push_back({track->lat, track->lon, rising});
    }
    std::vector<const StationTrack*> group;
    for (const int index : hypo_service::risingCluster(entries)) {
        group.push_back(candidates[std::size_t(index)]);
    }
    bool passes = !group.empty();
    if (passes) {
        // Sorted by onset because the percentiles, the choice of stations for the span and the
        // reference time below all depend on that order.
        std::ranges::stable_sort(group, {}, &StationTrack::onsetT);
        const std::size_t n = group.size();
        const std::size_t spanCount = std::min(n, kBoxSpanStations);
        double span = 0.0;
        for (std::size_t i = 0; i < spanCount; ++i) {
            for (std::size_t j = i + 1; j < spanCount; ++j) {
                span = std::max(span, flat_earth::distanceKm(group[i]->lat, group[i]->lon,
                                                             group[j]->lat, group[j]->lon));
            }
        }
        // The spread runs from about the 10th to the 90th percentile, so a few stray onsets do not
        // decide: for 20 stations it is index 18 minus index 2. The min keeps the upper index
        // within the group.
        const double spread = group[std::min(std::size_t(0.9 * double(n)), n - 1)]->onsetT -
                              group[std::size_t(0.1 * double(n))]->onsetT;
        // Both too slow and too simultaneous groups fail. A span of 90 km allows a spread of up to
        // 90 / 3 + 8 = 38 s and, being over 60 km, needs at least 90 / 20 = 4.5 s.
        passes = spread <= span / 3.0 + 8.0 && !(span > 60.0 && spread < span / 20.0);
    }
    if (!passes) {
        // A failed cycle restarts the waiting time, but a box already shown stays until 6 s have
        // passed since the last good cycle.
        core.boxSinceT = hypo_service_detail::kNotSet;
        if (!core.shakeTriggers.isEmpty() &&
            (std::isnan(core.boxLastT) || now - core.boxLastT > kBoxHoldS)) {
            core.shakeTriggers.clear();
        }
        return;
    }
    if (std::isnan(core.boxSinceT)) {
        core.boxSinceT = now;
    }
    core.boxLastT = now;
    // A group that first passes at 100 s is shown from 102 s on. While an earlier box is still
    // held, the new group replaces it without waiting.
    if (now - core.boxSinceT < kBoxShowAfterS && core.shakeTriggers.isEmpty()) {
        return;
    }
    // The group is sorted, so this is its earliest onset and the relative onsets are not negative.
    const double r = group.front()->onsetT;
    QList<HypoTrigger> box;
    for (const StationTrack* track : group) {
        const double h = track->state == TrackState::quiet ? track->cusum : track->peakCusum;
        box.append(HypoTrigger{.stationId = track->id,
                               .lat = track->lat,
                               .lon = track->lon,
                               .onset = track->onsetT - r,
                               .network = track->network,
                               .peakIntensity = track->peakValue,
                               .onsetSigma = track->onsetErrS,
                               .confidence = 1.0 - std::exp(-h / 4.0),
                               .quality = 0.5,
                               .lagFactor = 0.0,
                               .levelThreshold = -99.0});
    }
    core.shakeTriggers = std::move(box);
}

}  // namespace varnek
