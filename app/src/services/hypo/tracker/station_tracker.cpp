/*
 * Keeps one trigger track per station, feeds it the incoming readings and answers which tracks are
 * alerting, quiet or close to a given one. ingest finds or creates the track, steps it and
 * advances a shared clock, the latest reading time seen, against which online and prune measure
 * silence. One list owns the tracks, while the key index, the neighbour grid and the returned
 * results hold plain pointers to them, so a result is valid only until an ingest call prunes its
 * track.
 */
#include "services/hypo/tracker/station_tracker.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "models/station.h"
#include "services/hypo/flat_earth.h"

namespace varnek {
namespace {

// Idle tracks are looked for once in this many calls.
constexpr qint64 kPruneEveryCalls = 600;
// Grid cells are 0.5° on each side; rows and columns are offset so that every
// position on the globe gives a positive row and column.
constexpr double kCellsPerDegree = 2.0;
constexpr std::int64_t kRowOffset = 400;
constexpr std::int64_t kColumnOffset = 800;
// Longitudes from -180 to 180 fall in columns 440 to 1160, well inside the 2000 of a row, so one
// step sideways never lands in another row.
constexpr std::int64_t kCellsPerRow = 2000;
// Coordinates far outside the globe still get a cell (their own, far away) without
// overflowing the cell number.
constexpr double kCellIndexLimit = 1e9;

// The instrumental intensity of a reading: its own, else the one its acceleration gives;
// nothing without either.
std::optional<double> intensityOf(const Station& station) {
    if (station.shindo && std::isfinite(*station.shindo)) {
        return *station.shindo;
    }
    // The logarithm needs a positive acceleration; a pga of 100 gives 2 * 2 + 0.94 = 4.94.
    if (station.pga && std::isfinite(*station.pga) && *station.pga > 0) {
        return 2.0 * std::log(*station.pga) / std::log(10.0) + 0.94;
    }
    return std::nullopt;
}

bool skippedKind(const QString& kind) {
    return std::ranges::any_of(kTrackerConfig.skippedKinds,
                               [&](QLatin1String skipped) { return kind == skipped; });
}

}  // namespace

TrackerUpdate StationTracker::ingest(const QList<Station>& stations, qint64 nowMs) {
    TrackerUpdate update;
    for (const Station& station : stations) {
        if (skippedKind(station.kind)) {
            continue;
        }
        const std::optional<double> value = intensityOf(station);
        if (!value || !std::isfinite(station.lat) || !std::isfinite(station.lon)) {
            continue;
        }
        const qint64 ms =
            station.time && station.time->isValid() ? station.time->toMSecsSinceEpoch() : nowMs;
        const double t = double(ms) / 1000.0;
        StationTrack* track = trackFor(station);
        const TrackState before = track->state;
        // Only the change from quiet to triggered is reported; a track going from suspect to
        // picked is not listed again.
        if (track->step(*value, t, kTrackerConfig) && before == TrackState::quiet &&
            track->state != TrackState::quiet) {
            update.triggered.push_back(track);
        }
        // Late readings never turn the clock back.
        if (std::isnan(m_latestT) || t > m_latestT) {
            m_latestT = t;
        }
    }
    if (++m_ingestCount % kPruneEveryCalls == 0) {
        prune(update);
    }
    return update;
}

StationTrack* StationTracker::trackFor(const Station& station) {
    m_keyScratch.resize(0);  // keeps the buffer, where clear() would release it
    m_keyScratch.append(station.kind).append(u'|').append(station.id);
    if (StationTrack* track = m_byKey.value(m_keyScratch)) {
        return track;
    }
    // Each track has its own allocation, so the pointers in the index and the grid survive when
    // the list grows.
    auto& track = m_tracks.emplace_back(std::make_unique<StationTrack>(
        station.id, m_keyScratch, station.kind, station.lat, station.lon));
    m_byKey.insert(track->key, track.get());
    return track.get();
}

// Silence is measured against the newest reading of any station, not the wall clock, so if all
// readings stop the tracks keep the status they had.
bool StationTracker::online(const StationTrack& track) const {
    return !std::isnan(track.lastT) && !std::isnan(m_latestT) &&
           m_latestT - track.lastT <= kTrackerConfig.onlineWindowS;
}

void StationTracker::prune(TrackerUpdate& update) {
    if (std::isnan(m_latestT)) {
        return;
    }
    const auto idle = [&](const StationTrack& track) {
        return !std::isnan(track.lastT) && m_latestT - track.lastT > kTrackerConfig.idleTimeS;
    };
    std::unordered_set<const StationTrack*> removed;
    for (const auto& track : m_tracks) {
        if (idle(*track)) {
            removed.insert(track.get());
            // The key is read while the track still exists; the tracks are freed only after the
            // update has been filtered.
            m_byKey.remove(track->key);
        }
    }
    if (removed.empty()) {
        return;
    }
    // A reading far behind the others can trigger a track that is idle by the clock of
    // this very call; it must not be handed out after its removal.
    std::erase_if(update.triggered,
                  [&](const StationTrack* track) { return removed.contains(track); });
    std::erase_if(m_tracks, [&](const auto& track) { return removed.contains(track.get()); });
    m_grid.clear();
    // A count that no list can have forces a rebuild; otherwise adding as many tracks as were
    // removed would make the emptied grid look current.
    m_gridCount = -1;
}

std::vector<const StationTrack*> StationTracker::alerts() const {
    std::vector<const StationTrack*> result;
    for (const auto& track : m_tracks) {
        // A station that falls silent gets no more steps and would keep its triggered state, hence
        // the online check.
        if (track->state != TrackState::quiet && online(*track)) {
            result.push_back(track.get());
        }
    }
    return result;
}

std::vector<const StationTrack*> StationTracker::quietOnline() const {
    std::vector<const StationTrack*> result;
    for (const auto& track : m_tracks) {
        // A track cannot trigger before its warm-up ends, so until then its quiet state proves
        // nothing.
        if (track->state == TrackState::quiet && online(*track) &&
            track->samples >= kTrackerConfig.warmupSamples) {
            result.push_back(track.get());
        }
    }
    return result;
}

// Null for a key that was never seen or whose track has been pruned.
const StationTrack* StationTracker::track(const QString& key) const {
    return m_byKey.value(key);
}

StationTracker::Cell StationTracker::cellOf(double lat, double lon) {
    const auto index = [](double degrees) {
        return Cell(
            std::clamp(std::floor(kCellsPerDegree * degrees), -kCellIndexLimit, kCellIndexLimit));
    };
    // Latitude 35.6 and longitude 139.7 give row 471 and column 1079, so cell 943079.
    return (index(lat) + kRowOffset) * kCellsPerRow + index(lon) + kColumnOffset;
}

void StationTracker::ensureGrid() const {
    // Track positions stay fixed, so the grid goes stale only when tracks are added, which changes
    // the count, or pruned, which resets it.
    if (m_gridCount == stationCount()) {
        return;
    }
    m_grid.clear();
    m_grid.reserve(m_tracks.size());
    for (const auto& track : m_tracks) {
        m_grid.emplace_back(cellOf(track->lat, track->lon), track.get());
    }
    std::ranges::stable_sort(m_grid, {}, &std::pair<Cell, const StationTrack*>::first);
    m_gridCount = stationCount();
}

// Looks only at the track's own cell and the eight around it, so radiusKm can narrow the result
// but not reach beyond that block. The nearest come first, and a maxN of zero or less gives an
// empty list.
std::vector<TrackNeighbor> StationTracker::neighbors(const StationTrack& track, int maxN,
                                                     double radiusKm) const {
    ensureGrid();
    std::vector<TrackNeighbor> result;
    const Cell centre = cellOf(track.lat, track.lon);
    for (const Cell rowStep : {-kCellsPerRow, Cell(0), kCellsPerRow}) {
        // The three cells of a row are consecutive numbers: one range of the sorted grid.
        const Cell first = centre + rowStep - 1;
        const Cell last = centre + rowStep + 1;
        auto it = std::ranges::lower_bound(m_grid, first, {},
                                           &std::pair<Cell, const StationTrack*>::first);
        for (; it != m_grid.end() && it->first <= last; ++it) {
            const StationTrack* other = it->second;
            if (other == &track || !online(*other)) {
                continue;
            }
            const double d = flat_earth::distanceKm(track.lat, track.lon, other->lat, other->lon);
            if (d <= radiusKm) {
                result.push_back({other, d});
            }
        }
    }
    std::ranges::stable_sort(result, {}, &TrackNeighbor::distanceKm);
    const std::size_t most = std::size_t(std::max(maxN, 0));
    if (result.size() > most) {
        result.resize(most);
    }
    return result;
}

}  // namespace varnek
