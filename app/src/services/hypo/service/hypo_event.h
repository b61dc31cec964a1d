#pragma once

#include <QString>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "services/hypo/estimator/hypo_input.h"
#include "services/hypo/hypo_estimate.h"
#include "services/hypo/kf.h"
#include "services/hypo/quad_window.h"
#include "services/hypo/tracker/continuous_score.h"
#include "services/hypo/tracker/station_track.h"

namespace varnek::hypo_service_detail {

inline constexpr double kNotSet = std::numeric_limits<double>::quiet_NaN();

// The intensity that counts as shaking at a station: its baseline plus a noise margin.
inline double shakingLevelOf(const StationTrack& track) {
    return track.baseline + std::max(0.3, 3.0 * std::max(track.noise, 0.1));
}

// One station onset held by the candidate pool or an event. Times are tracker seconds.
struct PoolPick {
    QString key{};  // network "|" id
    QString network{};
    QString id{};
    double lat = 0.0;
    double lon = 0.0;
    double onsetT = kNotSet;
    double onsetErrS = 1.0;
    // The intensity that counts as shaking at this station.
    double levelThreshold = 0.0;
    // Raised while the same onset lasts.
    double peakCusum = 0.0;
    double peakValue = 0.0;
    bool picked = false;
    // Agreement with the neighbouring stations, 0..1.
    double quality = 0.5;
    // The highest agreement seen once the onset was 16 s old or more.
    double settledCoherence = 0.0;
};

// Picks by station key in the order they arrived: an event's solve, its merges and its
// publication depend on that order, so a hash map would not do.
class PickMap {
public:
    const std::vector<PoolPick>& values() const { return m_picks; }
    qsizetype size() const { return qsizetype(m_picks.size()); }
    bool isEmpty() const { return m_picks.empty(); }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    const PoolPick* find(const QString& key) const;
    PoolPick* find(const QString& key);
    // Replaces the pick of the same station in its place, or appends.
    void put(const PoolPick& pick);
    void remove(const QString& key);
    // Keeps the picks the predicate accepts, in their order.
    template <typename Keep>
    void retain(Keep keep) {
        std::erase_if(m_picks, [&keep](const PoolPick& pick) { return !keep(pick); });
    }
    void clear() { m_picks.clear(); }
    std::vector<PoolPick>::iterator begin() { return m_picks.begin(); }
    std::vector<PoolPick>::iterator end() { return m_picks.end(); }

private:
    std::vector<PoolPick> m_picks;
};

struct TrailPoint {
    double t = 0.0;
    double lat = 0.0;
    double lon = 0.0;
};

// One event, or the candidate pool (promoted false). Times are tracker seconds.
struct Event {
    QString id{};  // "hyp:live:<reference ms>:<sequence>", set at promotion
    PickMap picks{};
    ContinuousScore detector{};
    std::optional<HypoSeed> seed{};
    std::vector<TrailPoint> trail{};  // recent accepted solutions
    double startT = kNotSet;          // reference onset of the promoting solve
    double lastPickT = kNotSet;
    double lastSolveT = kNotSet;
    double nextSolveT = -std::numeric_limits<double>::infinity();
    int solveCount = 0;
    qsizetype lastPickCount = 0;
    qint64 reportNum = 0;
    qsizetype maxTriggers = 0;
    // Solves with fewer inliers than half the triggers in a row, plus drift rejections.
    int weakStreak = 0;
    double retiredT = kNotSet;
    double bestSig = 0.0;
    double bestLat = 0.0;
    double bestLon = 0.0;
    bool promoted = false;
    Kf depthKf{0.25};
    Kf magKf{0.0004};
    QuadWindow depthWindow{};
    QuadWindow magWindow{};
    std::optional<HypoEstimate> estimate{};
    // Why the last solve was rejected; empty after an accepted one. Diagnostics only.
    QString status{};
};

}  // namespace varnek::hypo_service_detail
