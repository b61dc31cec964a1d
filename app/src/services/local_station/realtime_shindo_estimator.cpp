/*
 * Filters three acceleration components recursively and ranks their recent vector amplitudes to
 * get a seismic intensity. coefficients supplies six sections, makeBank gives each component its
 * own copy with its own memory, and addSample runs a sample through them and stores the combined
 * amplitude in a ring. currentShindo then selects from that ring and converts the result. Samples
 * must come in time order at the fixed rate, since the filters remember earlier ones. The raw peak
 * is kept apart from this path.
 */
#include "services/local_station/realtime_shindo_estimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace varnek {

namespace {

constexpr double kVectorGain = 1.262;

// Corner frequencies (Hz) and dampings of the sections.
constexpr double kF0 = 0.45;
constexpr double kF1 = 7.0;
constexpr double kF2 = 0.5;
constexpr double kF3 = 12.0;
constexpr double kF4 = 20.0;
constexpr double kF5 = 30.0;
constexpr double kH2a = 1.0;
constexpr double kH2b = 0.75;
constexpr double kH3 = 0.9;
constexpr double kH4 = 0.6;
constexpr double kH5 = 0.6;

double angular(double hz) {
    return 2 * std::numbers::pi * hz;
}

// A resonant low-pass with unit gain at zero frequency.
BiquadCoefficients highCut(double t, double w, double h) {
    const double tt = t * t;
    // Numerator and denominator both sum to 12 · w², which makes the gain 1 for a constant input.
    return {.a0 = 12 / tt + 12 * h * w / t + w * w,
            .a1 = 10 * w * w - 24 / tt,
            .a2 = 12 / tt - 12 * h * w / t + w * w,
            .b0 = w * w,
            .b1 = 10 * w * w,
            .b2 = w * w};
}

}  // namespace

std::array<BiquadCoefficients, RealTimeShindoFilter::kSections> RealTimeShindoFilter::coefficients(
    double sampleRateHz) {
    const double t = 1 / sampleRateHz;
    const double tt = t * t;
    const double w0 = angular(kF0);
    const double w1 = angular(kF1);
    const double w2 = angular(kF2);
    // a0 is not scaled to 1 in these sections; BiquadState::step divides by it.
    return {{
        // Low cut: its numerator vanishes at zero frequency, so a constant offset dies out.
        {.a0 = 8 / tt + (4 * w0 + 2 * w1) / t + w0 * w1,
         .a1 = 2 * w0 * w1 - 16 / tt,
         .a2 = 8 / tt - (4 * w0 + 2 * w1) / t + w0 * w1,
         .b0 = 4 / tt + 2 * w1 / t,
         .b1 = -8 / tt,
         .b2 = 4 / tt - 2 * w1 / t},
        {.a0 = 16 / tt + 17 * w1 / t + w1 * w1,
         .a1 = 2 * w1 * w1 - 32 / tt,
         .a2 = 16 / tt - 17 * w1 / t + w1 * w1,
         .b0 = 4 / tt + 8.5 * w1 / t + w1 * w1,
         .b1 = 2 * w1 * w1 - 8 / tt,
         .b2 = 4 / tt - 8.5 * w1 / t + w1 * w1},
        // Period effect: the lighter damping belongs in the denominator. Swapped, the chain
        // reaches only 0.56 of JMA's response at 0.5 Hz and 0.72 at 1 Hz.
        {.a0 = 12 / tt + 12 * kH2b * w2 / t + w2 * w2,
         .a1 = 10 * w2 * w2 - 24 / tt,
         .a2 = 12 / tt - 12 * kH2b * w2 / t + w2 * w2,
         .b0 = 12 / tt + 12 * kH2a * w2 / t + w2 * w2,
         .b1 = 10 * w2 * w2 - 24 / tt,
         .b2 = 12 / tt - 12 * kH2a * w2 / t + w2 * w2},
        highCut(t, angular(kF3), kH3),
        highCut(t, angular(kF4), kH4),
        highCut(t, angular(kF5), kH5),
    }};
}

double RealtimeShindoEstimator::BiquadState::step(double x) {
    const double y = (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2) / c.a0;
    // The older value moves first, or x1 would be overwritten before x2 could take it.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

RealtimeShindoEstimator::FilterBank RealtimeShindoEstimator::makeBank() {
    FilterBank bank;
    const auto sections = RealTimeShindoFilter::coefficients(kSampleRateHz);
    for (std::size_t i = 0; i < bank.size(); ++i) {
        bank[i].c = sections[i];
    }
    return bank;
}

// Each section takes the previous one's output, so their responses multiply.
double RealtimeShindoEstimator::run(FilterBank& bank, double x) {
    for (BiquadState& section : bank) {
        x = section.step(x);
    }
    return x;
}

RealtimeShindoEstimator::RealtimeShindoEstimator()
    : m_bankN(makeBank()), m_bankE(makeBank()), m_bankU(makeBank()) {}

double RealtimeShindoEstimator::addSample(double n, double e, double u) {
    const double fn = run(m_bankN, n);
    const double fe = run(m_bankE, e);
    const double fu = run(m_bankU, u);
    const double amplitude = kVectorGain * std::sqrt(fn * fn + fe * fe + fu * fu);
    // Once full, the ring overwrites its oldest amplitude: after slot 1,019 the head returns to 0.
    m_ring[m_head] = amplitude;
    m_head = (m_head + 1) % kCapacity;
    m_count = std::min(m_count + 1, kCapacity);
    return amplitude;
}

void RealtimeShindoEstimator::noteRawAcceleration(double n, double e, double u) {
    // Nothing is filtered here: a constant offset in the input counts towards this peak, though it
    // fades from the filtered amplitude.
    m_peakRaw = std::max(m_peakRaw, std::sqrt(n * n + e * e + u * u));
}

double RealtimeShindoEstimator::takePga() {
    return std::exchange(m_peakRaw, 0.0);
}

double RealtimeShindoEstimator::currentThresholdAcceleration() const {
    if (m_count == 0) {
        return 0;
    }
    // Until the ring is full the held amplitudes are its first m_count slots; their order
    // does not matter to the selection.
    const auto held = m_ring.begin() + static_cast<std::ptrdiff_t>(m_count);
    const auto scratch = m_rankingScratch.begin();
    // Selection runs on a copy, because nth_element reorders and the ring must stay in time order
    // to be overwritten oldest first. The scratch is a member, so two threads must not call this
    // on one estimator at once.
    std::copy(m_ring.begin(), held, scratch);
    // With 1,020 held the index is 990, leaving 29 values after it that are at least as large.
    // With 10 held it is 0, the smallest.
    const auto rank = scratch + static_cast<std::ptrdiff_t>(m_count - std::min(m_count, kRank));
    std::nth_element(scratch, rank, scratch + static_cast<std::ptrdiff_t>(m_count));
    return *rank;
}

double RealtimeShindoEstimator::currentShindo() const {
    return accelerationToShindo(currentThresholdAcceleration());
}

double RealtimeShindoEstimator::accelerationToShindo(double acceleration) {
    // An empty ring gives 0 and ends here, before the logarithm.
    if (!std::isfinite(acceleration) || acceleration <= 0) {
        return kQuietShindo;
    }
    const double value = 2 * std::log(acceleration) / std::log(10.0) + 0.94;
    // Rounded to two decimals (half away from zero), then the second decimal dropped.
    const double hundredths = std::round(100 * value);
    // For 100 gal the value is 4.94, giving 494, then 49.4 cut to 49, so 4.9. The cut goes towards
    // zero: 0.1 gal gives -1.06 and ends at -1.0.
    return std::clamp(std::trunc(hundredths / 10) / 10, kQuietShindo, kHighestShindo);
}

}  // namespace varnek
