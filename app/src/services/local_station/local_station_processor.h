#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

#include "services/local_station/local_station_snapshot.h"
#include "services/local_station/realtime_shindo_estimator.h"

namespace varnek {

class Clock;

// Turns the irregular samples of a phone (its own clock, gal) into a steady 100 Hz series:
// the last 6 s of each component, their spectra over the last 2.56 s, the realtime intensity,
// the latest filtered and the highest raw acceleration and the packet rate. Readers take a
// snapshot; the wall clock dates packets and paces the peak fold and the spectra.
class LocalStationProcessor {
public:
    static constexpr qint64 kStepMs = 10;  // 100 Hz
    static constexpr qsizetype kSeriesLength = 600;
    static constexpr qsizetype kSpectrumLength = 256;
    static constexpr qint64 kSpectrumEveryMs = 500;
    // A longer silence starts the series over instead of bridging it.
    static constexpr qint64 kLongestGapMs = 1'200;
    // Steps one sample may produce; the rest follow with later samples.
    static constexpr int kMostStepsPerSample = 24;
    static constexpr double kLargestGal = 20'000;
    // Phone times beyond this many ms from the epoch are not times at all.
    static constexpr qint64 kLargestTimeMs = qint64{1} << 53;

    explicit LocalStationProcessor(Clock& clock);

    const LocalStationMetadata& metadata() const { return m_metadata; }
    void setMetadata(LocalStationMetadata metadata) { m_metadata = std::move(metadata); }

    // One sample at the phone's time tMs (whole ms) with north, east and up in gal. A sample
    // with a component that is not a number, or at no plausible time, changes nothing.
    void ingest(qint64 tMs, double n, double e, double u);
    LocalStationSnapshot snapshot() const;
    // Starts over, keeping only the metadata.
    void reset();

private:
    struct State {
        RealtimeShindoEstimator estimator;
        std::optional<TimedSample> previous;
        qint64 nextStepMs = 0;
        qint64 samples = 0;
        double rawRateHz = 0;
        std::optional<qint64> lastPacketMs;    // phone clock
        std::optional<qint64> lastPacketAtMs;  // wall clock
        double currentGal = 0;
        double pgaGal = 0;
        qint64 pgaSecond = 0;
        QList<double> north;
        QList<double> east;
        QList<double> up;
        QList<double> frequencies;
        QList<double> spectrumNorth;
        QList<double> spectrumEast;
        QList<double> spectrumUp;
        qint64 lastSpectrumMs = 0;
    };

    void notePacket(qint64 tMs);
    // The due steps between the previous sample and this one.
    void stepTowards(const TimedSample& sample);
    void step(double n, double e, double u);
    void updateSpectra();

    Clock& m_clock;
    LocalStationMetadata m_metadata;
    State m_state;
};

}  // namespace varnek
