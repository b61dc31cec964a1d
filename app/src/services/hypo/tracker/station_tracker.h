#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "services/hypo/tracker/station_track.h"
#include "services/hypo/tracker/tracker_config.h"

namespace varnek {

struct Station;

// The answer of one ingest.
struct TrackerUpdate {
    // The tracks that left quiet in this call, in the order of the readings.
    std::vector<const StationTrack*> triggered{};
};

// A track near another one and how far apart they are.
struct TrackNeighbor {
    const StationTrack* track = nullptr;
    double distanceKm = 0.0;
};

// One onset detector per live station, fed the whole station list once a second. The
// tracker reads no clock: its time latestT is the latest reading time it has seen.
//
// Tracks are owned here. A track pointer handed out stays valid until the next ingest
// (which may prune idle tracks); look tracks up again by key after that.
class StationTracker {
public:
    StationTracker() = default;
    StationTracker(const StationTracker&) = delete;
    StationTracker& operator=(const StationTracker&) = delete;

    // Feeds one list of readings; nowMs (epoch milliseconds) stands in for the time of
    // a reading that carries none.
    TrackerUpdate ingest(const QList<Station>& stations, qint64 nowMs);

    // Triggered tracks that are online, in the order the tracks were created.
    std::vector<const StationTrack*> alerts() const;
    // Quiet online tracks past their warm-up, in the order the tracks were created.
    std::vector<const StationTrack*> quietOnline() const;
    // Online tracks within radiusKm of the track, nearest first, at most maxN. Only the
    // track's own 0.5° cell and the eight around it are searched, whatever the radius.
    std::vector<TrackNeighbor> neighbors(const StationTrack& track, int maxN = 6,
                                         double radiusKm = 60.0) const;

    // The track of a station key (kind "|" id), or none.
    const StationTrack* track(const QString& key) const;
    qsizetype stationCount() const { return qsizetype(m_tracks.size()); }
    // The latest reading time seen, seconds since the epoch; NaN before the first.
    double latestT() const { return m_latestT; }
    const TrackerConfig& config() const { return kTrackerConfig; }

private:
    using Cell = std::int64_t;

    StationTrack* trackFor(const Station& station);
    bool online(const StationTrack& track) const;
    void prune(TrackerUpdate& update);
    void ensureGrid() const;
    static Cell cellOf(double lat, double lon);

    std::vector<std::unique_ptr<StationTrack>> m_tracks;  // in order of creation
    QHash<QString, StationTrack*> m_byKey;
    double m_latestT = StationTrack::kUnset;
    qint64 m_ingestCount = 0;
    // Tracks by cell, sorted by cell and within a cell in track order; rebuilt when the
    // number of tracks changed since (m_gridCount) or after a prune (then empty and
    // m_gridCount -1).
    mutable std::vector<std::pair<Cell, const StationTrack*>> m_grid;
    mutable qsizetype m_gridCount = -1;
    QString m_keyScratch;  // the key of the reading at hand, reused to spare allocations
};

}  // namespace varnek
