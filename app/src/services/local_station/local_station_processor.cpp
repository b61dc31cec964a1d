/*
 * Resamples irregular phone readings onto a 10 ms grid and derives the station's figures from
 * them. ingest notes the packet, clamps the sample and lets stepTowards interpolate the grid
 * points due since the previous one. Each point goes through step, which extends the series, feeds
 * the estimator and at intervals folds in the peak and recomputes the spectra. The results live in
 * one State, which snapshot copies out and reset replaces. Phone time places the grid points,
 * while wall time paces the peak and the spectra.
 */
#include "services/local_station/local_station_processor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "clock/clock.h"

namespace varnek {

namespace {

// Packet gaps that say something about the phone's rate.
constexpr qint64 kShortestRateGapMs = 4;
constexpr qint64 kLongestRateGapMs = 1'000;
constexpr double kRateSmoothing = 0.1;

void appendCapped(QList<double>& series, double value) {
    series.append(value);
    if (series.size() > LocalStationProcessor::kSeriesLength) {
        series.removeFirst();
    }
}

// Single-sided amplitude spectrum (same unit as the values) of the last m values of series,
// mean removed and Hann-windowed: bins 0..m/2.
QList<double> amplitudeSpectrum(const QList<double>& series, qsizetype m) {
    // Needs at least m values in series and an m of 2 or more, or the iterator leaves the list and
    // the window divides by zero.
    const auto values = series.constEnd() - m;
    double mean = 0;
    for (qsizetype j = 0; j < m; ++j) {
        mean += values[j];
    }
    mean /= static_cast<double>(m);

    QList<double> windowed(m);
    QList<double> cosines(m);
    QList<double> sines(m);
    for (qsizetype j = 0; j < m; ++j) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(j) /
                                                 static_cast<double>(m - 1));
        windowed[j] = (values[j] - mean) * hann;
        const double angle =
            -2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(m);
        cosines[j] = std::cos(angle);
        sines[j] = std::sin(angle);
    }

    QList<double> amplitudes;
    amplitudes.reserve(m / 2 + 1);
    for (qsizetype k = 0; k <= m / 2; ++k) {
        double re = 0;
        double im = 0;
        for (qsizetype j = 0; j < m; ++j) {
            // k·j taken modulo m picks the same angle from the table of one turn.
            const qsizetype turn = (k * j) % m;
            re += windowed[j] * cosines[turn];
            im += windowed[j] * sines[turn];
        }
        amplitudes.append(2 * std::sqrt(re * re + im * im) / static_cast<double>(m));
    }
    return amplitudes;
}

}  // namespace

LocalStationProcessor::LocalStationProcessor(Clock& clock) : m_clock(clock) {}

void LocalStationProcessor::ingest(qint64 tMs, double n, double e, double u) {
    if (!std::isfinite(n) || !std::isfinite(e) || !std::isfinite(u) ||
        std::abs(tMs) > kLargestTimeMs) {
        return;
    }
    const TimedSample sample{.t = tMs,
                             .n = std::clamp(n, -kLargestGal, kLargestGal),
                             .e = std::clamp(e, -kLargestGal, kLargestGal),
                             .u = std::clamp(u, -kLargestGal, kLargestGal)};
    // Noted before the ordering check, so a late or repeated sample still counts as a sign of
    // life.
    notePacket(tMs);
    State& s = m_state;
    // A negative difference also passes this test, so late and duplicate samples end at the inner
    // return and never give stepTowards a zero span.
    if (s.previous && tMs - s.previous->t <= kLongestGapMs) {
        if (s.previous->t >= tMs) {
            return;
        }
        stepTowards(sample);
    } else {
        // No line is drawn across the silence: the grid restarts 10 ms after this sample, which
        // itself yields no step.
        s.nextStepMs = tMs + kStepMs;
    }
    s.previous = sample;
}

void LocalStationProcessor::notePacket(qint64 tMs) {
    State& s = m_state;
    if (s.lastPacketMs) {
        const qint64 gap = tMs - *s.lastPacketMs;
        // Gaps outside 4 to 1,000 ms leave the rate alone. With 50 Hz so far, a 10 ms gap means
        // 100 Hz and gives 0.9 · 50 + 0.1 · 100 = 55 Hz.
        if (gap >= kShortestRateGapMs && gap <= kLongestRateGapMs) {
            const double rate = 1000.0 / static_cast<double>(gap);
            s.rawRateHz = s.rawRateHz == 0
                              ? rate
                              : (1 - kRateSmoothing) * s.rawRateHz + kRateSmoothing * rate;
        }
    }
    s.lastPacketMs = tMs;
    s.lastPacketAtMs = m_clock.nowMs();
}

void LocalStationProcessor::stepTowards(const TimedSample& sample) {
    State& s = m_state;
    const TimedSample from = *s.previous;
    const double span = static_cast<double>(sample.t - from.t);
    // From 1,000 to 1,016 with a step due at 1,010, f is 10 / 16 = 0.625 and the step at 1,020
    // waits for the next sample. A 1,200 ms gap covers 120 steps, of which 24 are made now.
    for (int i = 0; i < kMostStepsPerSample && s.nextStepMs <= sample.t; ++i) {
        // Steps left over from a capped catch-up lie before this pair; they take its first
        // sample rather than a line drawn backwards past it.
        const double f = std::clamp(static_cast<double>(s.nextStepMs - from.t) / span, 0.0, 1.0);
        step(from.n + f * (sample.n - from.n), from.e + f * (sample.e - from.e),
             from.u + f * (sample.u - from.u));
        s.nextStepMs += kStepMs;
    }
}

void LocalStationProcessor::step(double n, double e, double u) {
    State& s = m_state;
    // The three series grow and shrink together, so an index means the same instant in each.
    appendCapped(s.north, n);
    appendCapped(s.east, e);
    appendCapped(s.up, u);
    s.currentGal = s.estimator.addSample(n, e, u);
    s.estimator.noteRawAcceleration(n, e, u);
    ++s.samples;

    const qint64 nowMs = m_clock.nowMs();
    // The peak is taken in once per wall-clock second, this step's own included.
    const qint64 second = nowMs / 1000;
    if (second != s.pgaSecond) {
        // takePga empties the estimator's peak, so the larger value has to be kept here.
        s.pgaGal = std::max(s.pgaGal, s.estimator.takePga());
        s.pgaSecond = second;
    }
    // lastSpectrumMs starts at 0, so the first spectra come as soon as 256 values are held.
    if (nowMs - s.lastSpectrumMs >= kSpectrumEveryMs && s.north.size() >= kSpectrumLength) {
        updateSpectra();
        s.lastSpectrumMs = nowMs;
    }
}

void LocalStationProcessor::updateSpectra() {
    State& s = m_state;
    const qsizetype m = std::min(s.north.size(), kSpectrumLength);
    s.spectrumNorth = amplitudeSpectrum(s.north, m);
    s.spectrumEast = amplitudeSpectrum(s.east, m);
    s.spectrumUp = amplitudeSpectrum(s.up, m);
    s.frequencies.clear();
    // With m = 256 the bins lie 100 / 256 = 0.390625 Hz apart and end at 50 Hz, bin 128.
    for (qsizetype i = 0; i <= m / 2; ++i) {
        s.frequencies.append(static_cast<double>(i) * RealtimeShindoEstimator::kSampleRateHz /
                             static_cast<double>(m));
    }
}

LocalStationSnapshot LocalStationProcessor::snapshot() const {
    const State& s = m_state;
    std::optional<QDateTime> lastPacketAt;
    if (s.lastPacketAtMs) {
        lastPacketAt = QDateTime::fromMSecsSinceEpoch(*s.lastPacketAtMs, Qt::UTC);
    }
    return {.metadata = m_metadata,
            .shindo = s.estimator.currentShindo(),
            .pgaGal = s.pgaGal,
            .currentGal = s.currentGal,
            .rawRateHz = s.rawRateHz,
            .samples = s.samples,
            .lastPacketAt = lastPacketAt,
            .north = s.north,
            .east = s.east,
            .up = s.up,
            .frequencies = s.frequencies,
            .spectrumNorth = s.spectrumNorth,
            .spectrumEast = s.spectrumEast,
            .spectrumUp = s.spectrumUp};
}

void LocalStationProcessor::reset() {
    // A new State also clears the filters' memory. A field that must survive a reset belongs
    // outside it, as m_metadata does.
    m_state = State{};
}

}  // namespace varnek
