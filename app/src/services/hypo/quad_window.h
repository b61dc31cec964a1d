#pragma once

#include <deque>
#include <optional>

namespace varnek::hypo_service_detail {

// A weighted quadratic fit over the last 12 s of a quantity, to tell a steady value from
// a rising one.
class QuadWindow {
public:
    struct Sample {
        double t = 0.0;  // s, increasing
        double value = 0.0;
        double weight = 0.0;  // 1 / sigma², sigma at least about 0.03
    };

    struct Fit {
        double value = 0.0;  // at the query time
        double slope = 0.0;  // per second, at the query time
        double rms = 0.0;    // weighted residual
    };

    // Adds a sample of uncertainty sigma; non-finite values and times not after the last
    // sample are ignored.
    void add(double t, double value, double sigma);
    // The fit at time t: none with fewer than 5 samples, when they reach back less than
    // 4 s before t, or when the samples cannot determine a quadratic.
    std::optional<Fit> fit(double t) const;

    const std::deque<Sample>& samples() const { return m_samples; }

private:
    std::deque<Sample> m_samples;
};

}  // namespace varnek::hypo_service_detail
