#include "services/hypo/tracker/station_track.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "services/hypo/tracker/tracker_config.h"

namespace varnek {
namespace {

// Samples the onset is back-tracked over.
constexpr std::size_t kRecentSamples = 40;
// Excesses below this count as "before the rise" when back-tracking an onset.
constexpr double kOnsetQuietExcess = 0.7;
// The noise estimate takes the mean absolute deviation; this turns it into a standard
// deviation for a normal distribution (sqrt(pi / 2)).
constexpr double kDeviationToSigma = 1.2533;
// Bounds of the interval the mean interval follows, its smoothing, and the adaptation
// rate's ceiling.
constexpr double kMinIntervalS = 0.2;
constexpr double kIntervalSmoothing = 0.05;
constexpr double kMaxAdaptationRate = 0.25;
// A triggered track is calm at or below the baseline plus this many noise units.
constexpr double kCalmNoiseUnits = 1.5;
// A step this steep (noise units, at least kMinSteepRise) counts as a new rise.
constexpr double kSteepRiseNoiseUnits = 2.5;
constexpr double kMinSteepRise = 0.3;

}  // namespace

StationTrack::StationTrack(QString id, QString key, QString network, double lat, double lon)
    : key(std::move(key)), network(std::move(network)), id(std::move(id)), lat(lat), lon(lon) {
    recentT.reserve(kRecentSamples + 1);
    recentZ.reserve(kRecentSamples + 1);
}

double StationTrack::riseT() const {
    if (state != TrackState::quiet) {
        return onsetT;
    }
    return cusum > 0 ? cusumStartT : kUnset;
}

bool StationTrack::step(double v, double t, const TrackerConfig& config) {
    const double g = std::max(noise, config.noiseFloor);
    double dt = 1.0;
    if (!std::isnan(lastT)) {
        dt = t - lastT;
        if (!(dt > 0)) {
            return false;
        }
        if (dt > config.gapS) {
            // After a silence the old sum says nothing about the new samples; the
            // baseline and noise learnt so far still hold.
            cusum = 0;
            peakCusum = 0;
            cusumStartT = kUnset;
            calmCount = 0;
            state = TrackState::quiet;
            lastT = t;
            lastValue = v;
            return true;
        }
        meanDtS += kIntervalSmoothing * (std::clamp(dt, kMinIntervalS, config.gapS) - meanDtS);
    }

    const double previousValue = lastValue;
    ++samples;
    lastT = t;
    lastValue = v;
    if (samples == 1) {
        baseline = v;
        return true;
    }

    const double z = std::clamp((v - baseline) / (config.noiseFactor * g), -config.adaptationLimit,
                                config.excessCeiling);
    recentT.push_back(t);
    recentZ.push_back(z);
    if (recentT.size() > kRecentSamples) {
        recentT.erase(recentT.begin());
        recentZ.erase(recentZ.begin());
    }

    const double previousSum = cusum;
    const double sum = std::clamp(previousSum + z - config.cusumDrift, 0.0, config.cusumCeiling);
    cusum = sum;
    if (sum == 0) {
        cusumStartT = kUnset;
    } else if (previousSum == 0) {
        cusumStartT = t;
    }
    peakCusum = std::max(peakCusum, sum);

    adapt(v, dt, g, sum, previousSum, config);
    if (state != TrackState::quiet) {
        followTrigger(v, previousValue, t, g, sum, config);
    }
    // The running sum, not this step's: a trigger that ended in this step has its sum
    // reset and must not start again from the sum it just ended with.
    if (state == TrackState::quiet && samples >= config.warmupSamples &&
        cusum >= config.suspectLevel) {
        trigger(t, v, config);
    }
    return true;
}

void StationTrack::adapt(double v, double dt, double g, double sum, double previousSum,
                         const TrackerConfig& config) {
    if (state != TrackState::quiet || sum >= config.adaptationLimit ||
        previousSum >= config.adaptationLimit) {
        return;
    }
    const double rate =
        std::min(std::max(dt / config.adaptationTimeS, 1.0 / samples), kMaxAdaptationRate);
    const double limit = config.adaptationLimit * g;
    baseline += rate * std::clamp(v - baseline, -limit, limit);
    const double deviation = std::min(std::abs(v - baseline), config.noiseClip * g);
    noise += rate * (kDeviationToSigma * deviation - noise);
    if (sum == 0) {
        peakCusum = 0;
    }
}

void StationTrack::followTrigger(double v, double previousValue, double t, double g, double sum,
                                 const TrackerConfig& config) {
    if (v > peakValue) {
        peakValue = v;
        lastRiseT = t;
    } else if (v - previousValue >= std::max(kSteepRiseNoiseUnits * g, kMinSteepRise)) {
        lastRiseT = t;
    }
    if (state == TrackState::suspect && sum >= config.pickLevel) {
        state = TrackState::picked;
    }
    if (v <= baseline + kCalmNoiseUnits * g) {
        if (++calmCount >= config.calmSamples) {
            state = TrackState::quiet;
            cusum = 0;
            peakCusum = 0;
            calmCount = 0;
        }
    } else {
        calmCount = 0;
    }
    if (state != TrackState::quiet && t - triggerT > config.triggerLifetimeS) {
        // Long shaking becomes the new normal rather than one endless trigger.
        baseline = v;
        cusum = 0;
        peakCusum = 0;
        calmCount = 0;
        state = TrackState::quiet;
    }
}

void StationTrack::trigger(double t, double v, const TrackerConfig& config) {
    state = cusum >= config.pickLevel ? TrackState::picked : TrackState::suspect;

    // The onset is the first sample after the last two quiet excesses in a row, and never
    // before the sum started to run.
    double reference = std::isnan(cusumStartT) ? t : cusumStartT;
    const std::size_t n = recentZ.size();
    for (std::size_t i = n; i-- > 1;) {
        if (recentZ[i] < kOnsetQuietExcess && recentZ[i - 1] < kOnsetQuietExcess) {
            reference = std::max(reference, i + 1 < n ? recentT[i + 1] : t);
            break;
        }
    }
    onsetT = reference - 0.5 * std::clamp(meanDtS, 0.5, 5.0);
    onsetErrS = std::max(0.5 * meanDtS, 0.6) + 0.25 * (t - reference);
    triggerT = t;
    peakValue = v;
    lastRiseT = t;
    calmCount = 0;
}

}  // namespace varnek
