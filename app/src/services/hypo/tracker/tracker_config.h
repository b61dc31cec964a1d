#pragma once

#include <QLatin1String>

#include <array>

namespace varnek {

// The onset detector's settings: one set for every tracker. Sums and levels are in
// units of the normalised excess, values in intensity units, times in seconds.
struct TrackerConfig {
    // Subtracted from every normalised excess before it enters the sum.
    double cusumDrift = 0.5;
    // A quiet track whose sum reaches this triggers as suspect...
    double suspectLevel = 2.6;
    // ...and as picked from this level on (a suspect track is promoted here).
    double pickLevel = 7.0;
    // The deviation fed to the noise estimate is capped at this many noise units.
    double noiseClip = 4.0;
    // Upper clamp of the normalised excess.
    double excessCeiling = 5.0;
    // The noise used for normalising never goes below this.
    double noiseFloor = 0.1;
    // Upper clamp of the sum.
    double cusumCeiling = 30.0;
    // The excess is divided by this factor times the noise.
    double noiseFactor = 1.12;
    // Accepted samples a track needs before it may trigger.
    int warmupSamples = 20;
    // The adaptation rate per step is at least the interval over this time.
    double adaptationTimeS = 240.0;
    // Baseline and noise adapt only while the sum and the previous sum stay below
    // this; it is also the excess floor and the clamp of the baseline's deviation.
    double adaptationLimit = 3.0;
    // Consecutive calm samples that end a trigger.
    int calmSamples = 4;
    // A trigger older than this ends, even while the shaking goes on.
    double triggerLifetimeS = 150.0;
    // A longer gap between samples resets the trigger.
    double gapS = 30.0;
    // A track is online while its last sample is at most this much older than the clock.
    double onlineWindowS = 8.0;
    // A track idle for longer than this is pruned.
    double idleTimeS = 3600.0;
    // Readings of these station kinds are never tracked (ocean-bottom cables).
    std::array<QLatin1String, 1> skippedKinds{QLatin1String("snet")};
};

inline constexpr TrackerConfig kTrackerConfig{};

}  // namespace varnek
