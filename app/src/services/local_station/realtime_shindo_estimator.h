#pragma once

#include <array>
#include <cstddef>

namespace varnek {

// One second-order section: denominator a0..a2, then numerator b0..b2.
struct BiquadCoefficients {
    double a0 = 1;
    double a1 = 0;
    double a2 = 0;
    double b0 = 1;
    double b1 = 0;
    double b2 = 0;
};

// JMA's recursive approximation of the instrumental-intensity filter (period effect, high cut
// and low cut) as six sections. Their product times 1.262 follows JMA's frequency-domain filter
// within a few per cent from 0.2 to 10 Hz.
struct RealTimeShindoFilter {
    static constexpr std::size_t kSections = 6;

    static std::array<BiquadCoefficients, kSections> coefficients(double sampleRateHz);
};

// JMA's realtime seismic intensity of one three-component acceleration stream at 100 Hz
// (gal): every component runs through the same filter, the filtered vector amplitudes of the
// last 10.2 s are held, and the amplitude exceeded for 0.3 s in total among them gives the
// intensity. Beside it, the largest raw vector acceleration since it was last taken.
class RealtimeShindoEstimator {
public:
    static constexpr double kSampleRateHz = 100;
    static constexpr std::size_t kCapacity = 1020;  // 10.2 s
    static constexpr std::size_t kRank = 30;        // 0.3 s
    static constexpr double kQuietShindo = -3;
    static constexpr double kHighestShindo = 8;

    RealtimeShindoEstimator();

    // Filters one sample and answers its filtered vector amplitude.
    double addSample(double n, double e, double u);
    // Keeps the raw vector magnitude when it is the largest since the last takePga.
    void noteRawAcceleration(double n, double e, double u);
    // The largest raw vector magnitude since the previous call; starts over at 0.
    double takePga();

    // The 30th largest amplitude held (the smallest while fewer are held); 0 when empty.
    // Allocates nothing.
    double currentThresholdAcceleration() const;
    double currentShindo() const;

    // 2 log10(a) + 0.94 rounded to two decimals, then cut to one; -3 for anything not a
    // positive number, never above 8.
    static double accelerationToShindo(double acceleration);

private:
    struct BiquadState {
        BiquadCoefficients c;
        double x1 = 0;
        double x2 = 0;
        double y1 = 0;
        double y2 = 0;

        double step(double x);
    };
    using FilterBank = std::array<BiquadState, RealTimeShindoFilter::kSections>;

    static FilterBank makeBank();
    static double run(FilterBank& bank, double x);

    std::array<double, kCapacity> m_ring{};
    // The selection reorders values; the ring keeps its order.
    mutable std::array<double, kCapacity> m_rankingScratch{};
    FilterBank m_bankN;
    FilterBank m_bankE;
    FilterBank m_bankU;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    double m_peakRaw = 0;
};

}  // namespace varnek
