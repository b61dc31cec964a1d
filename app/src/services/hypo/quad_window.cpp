/*
 * Keeps recent samples with their weights and fits a parabola to them by weighted least squares.
 * Adding a sample drops the ones that have become too old; fitting changes nothing and solves
 * three normal equations by Cramer's rule. Times are taken relative to the query time, so the
 * constant term is the value there and the linear term is the slope.
 */
#include "services/hypo/quad_window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace varnek::hypo_service_detail {
namespace {

constexpr double kWindowSpanS = 12.0;
constexpr double kMinFitSpanS = 4.0;
constexpr std::size_t kMinFitSamples = 5;
constexpr double kMinVariance = 0.001;
constexpr double kMinDeterminant = 1e-12;

using Matrix3 = std::array<std::array<double, 3>, 3>;

double determinant(const Matrix3& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// m with column c replaced by b (Cramer's rule).
Matrix3 withColumn(Matrix3 m, std::size_t c, const std::array<double, 3>& b) {
    for (std::size_t row = 0; row < 3; ++row) {
        m[row][c] = b[row];
    }
    return m;
}

}  // namespace

void QuadWindow::add(double t, double value, double sigma) {
    // The negated comparison also refuses a NaN time once a sample is held. Strictly rising times
    // keep the oldest sample at the front, which the trimming and the span test rely on.
    if (!std::isfinite(value) || (!m_samples.empty() && !(t > m_samples.back().t))) {
        return;
    }
    // The variance floor limits a weight to 1000, so a sigma of 0 does not divide by zero.
    m_samples.push_back({t, value, 1.0 / std::max(sigma * sigma, kMinVariance)});
    while (m_samples.size() >= 2 && t - m_samples.front().t > kWindowSpanS) {
        m_samples.pop_front();
    }
}

std::optional<QuadWindow::Fit> QuadWindow::fit(double t) const {
    // The size test comes first because front() must not be called on an empty deque.
    if (m_samples.size() < kMinFitSamples || t - m_samples.front().t < kMinFitSpanS) {
        return std::nullopt;
    }
    // Weighted sums of u^k (k = 0..4) and of value × u^k (k = 0..2), u = time - t.
    std::array<double, 5> powers{};
    std::array<double, 3> values{};
    for (const Sample& sample : m_samples) {
        const double u = sample.t - t;
        // Runs through weight × u^k: weight 100 and u = -2 give 100, -200, 400, -800, 1600.
        double term = sample.weight;
        for (std::size_t k = 0; k < powers.size(); ++k) {
            powers[k] += term;
            if (k < values.size()) {
                values[k] += term * sample.value;
            }
            term *= u;
        }
    }
    const Matrix3 normal{{{powers[0], powers[1], powers[2]},
                          {powers[1], powers[2], powers[3]},
                          {powers[2], powers[3], powers[4]}}};
    const double det = determinant(normal);
    // Written as a negation so that a NaN determinant is refused too.
    if (!(std::abs(det) >= kMinDeterminant)) {
        return std::nullopt;
    }
    const double value = determinant(withColumn(normal, 0, values)) / det;
    const double slope = determinant(withColumn(normal, 1, values)) / det;
    const double curvature = determinant(withColumn(normal, 2, values)) / det;
    if (!std::isfinite(value) || !std::isfinite(slope)) {
        return std::nullopt;
    }
    double squares = 0.0;
    for (const Sample& sample : m_samples) {
        const double u = sample.t - t;
        const double residual = sample.value - (value + slope * u + curvature * u * u);
        squares += sample.weight * residual * residual;
    }
    // powers[0] is the sum of the weights, so rms is in the unit of the samples.
    return Fit{.value = value, .slope = slope, .rms = std::sqrt(squares / powers[0])};
}

}  // namespace varnek::hypo_service_detail
