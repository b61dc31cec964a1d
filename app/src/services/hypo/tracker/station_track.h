#pragma once

#include <QString>

#include <array>
#include <limits>
#include <vector>

#include "io/enum_names.h"

namespace varnek {

struct TrackerConfig;

enum class TrackState { quiet, suspect, picked };

template <>
struct EnumNames<TrackState> {
    static constexpr QStringView kType = u"TrackState";
    static constexpr std::array<QStringView, 3> kNames{u"quiet", u"suspect", u"picked"};
};

// The trigger history of one station: a one-sided CUSUM of the intensity's excess over
// an adaptive baseline, normalised by an adaptive noise level. Times are tracker seconds
// since the epoch, values intensity units; NaN stands for "not set".
struct StationTrack {
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    StationTrack(QString id, QString key, QString network, double lat, double lon);

    QString key{};      // network "|" id
    QString network{};  // the station's kind
    QString id{};
    double lat = 0.0;  // fixed when the track is created
    double lon = 0.0;
    double baseline = 0.0;
    double noise = 0.25;  // a standard-deviation estimate
    int samples = 0;      // accepted samples
    double meanDtS = 1.0;
    double lastT = kUnset;
    double lastValue = 0.0;
    double cusum = 0.0;           // 0..30
    double peakCusum = 0.0;       // highest sum since its last reset
    double cusumStartT = kUnset;  // when the sum last left zero; unset while it is zero
    TrackState state = TrackState::quiet;
    double onsetT = kUnset;  // back-tracked onset of the current or last trigger
    double onsetErrS = 1.0;
    double triggerT = kUnset;
    double peakValue = -9.0;    // highest value since the trigger
    double lastRiseT = kUnset;  // last new peak or steep rise since the trigger
    int calmCount = 0;
    std::vector<double> recentT{};  // the last samples (at most 40), oldest first
    std::vector<double> recentZ{};  // their normalised excesses

    // When the track started to rise: its onset while triggered, else the start of a
    // running sum; unset for a quiet track with a zero sum.
    double riseT() const;

    // Feeds value v at time t; false when the sample was ignored (not later than the
    // last one).
    bool step(double v, double t, const TrackerConfig& config);

private:
    void adapt(double v, double dt, double g, double sum, double previousSum,
               const TrackerConfig& config);
    void followTrigger(double v, double previousValue, double t, double g, double sum,
                       const TrackerConfig& config);
    void trigger(double t, double v, const TrackerConfig& config);
};

// A read-only copy of a neighbouring track's trigger state, as the coherence of a pick
// with its neighbours reads it.
struct StationTrackView {
    double cusum = 0.0;
    bool triggered = false;  // the track is not quiet
    double onsetT = StationTrack::kUnset;
    double onsetErrS = 0.0;
    double peakCusum = 0.0;
};

}  // namespace varnek
