/*
 * Turns a text table of P and S travel times into a depth-by-distance grid and answers questions
 * from it. parse() builds the two axes and two flat time arrays that the other methods read.
 * time() finds the neighbouring grid points on each axis with bracket() and interpolates between
 * their cells. radiusKm() asks the opposite question, how far a wave has come, by searching over
 * time().
 */
#include "core/jma_travel_table.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <map>
#include <utility>

namespace varnek {

namespace {

struct Bracket {
    std::size_t lower;
    std::size_t upper;
    double fraction;
};

// Finds the two neighbouring axis points around x and how far x lies between them. The axis must
// be non-empty and ascending. At or beyond an end both indices are the same and the fraction is 0,
// so nothing is read outside the axis. With the axis 0, 10, 20 and x = 12.5 the answer is indices
// 1 and 2 with fraction 0.25.
Bracket bracket(const std::vector<double>& axis, double x) {
    const std::size_t n = axis.size();
    if (x <= axis.front()) {
        return {0, 0, 0.0};
    }
    if (x >= axis.back()) {
        return {n - 1, n - 1, 0.0};
    }
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (x < axis[mid]) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return {lo, hi, (x - axis[lo]) / (axis[hi] - axis[lo])};
}

std::optional<double> number(const QString& token) {
    bool ok = false;
    const double value = token.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<JmaTravelTable> JmaTravelTable::parse(const QString& text) {
    static const QRegularExpression kWhitespace(QStringLiteral("\\s+"));
    std::map<double, std::map<double, std::pair<double, double>>> rows;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QStringList tokens = rawLine.trimmed().split(kWhitespace, Qt::SkipEmptyParts);
        // The times stand in columns 1 and 3, depth and distance in 4 and 5, counted from 0.
        // Shorter lines and lines with an unreadable number are skipped, not treated as errors.
        if (tokens.size() < 6) {
            continue;
        }
        const auto p = number(tokens[1]);
        const auto s = number(tokens[3]);
        const auto depth = number(tokens[4]);
        const auto distance = number(tokens[5]);
        if (p && s && depth && distance) {
            // The nested maps sort both axes whatever the line order; a repeated depth and
            // distance keeps the last line's times.
            rows[*depth][*distance] = {*p, *s};
        }
    }
    if (rows.size() < 2 || rows.begin()->second.size() < 2) {
        return std::nullopt;
    }
    JmaTravelTable table;
    // The shallowest depth sets the distance axis. Each deeper row must have all of these
    // distances or the table is refused; its extra distances are ignored.
    for (const auto& [distance, times] : rows.begin()->second) {
        table.m_distances.push_back(distance);
    }
    for (const auto& [depth, row] : rows) {
        table.m_depths.push_back(depth);
        for (const double distance : table.m_distances) {
            const auto found = row.find(distance);
            if (found == row.end()) {
                return std::nullopt;
            }
            table.m_pTimes.push_back(found->second.first);
            table.m_sTimes.push_back(found->second.second);
        }
    }
    return table;
}

double JmaTravelTable::cell(bool sWave, std::size_t depthIndex, std::size_t distanceIndex) const {
    // Depth-major layout: with 3 distances, depth index 1 and distance index 2 give element 5.
    return (sWave ? m_sTimes : m_pTimes)[depthIndex * m_distances.size() + distanceIndex];
}

std::optional<double> JmaTravelTable::time(bool sWave, double depthKm, double distanceKm) const {
    // Finiteness is tested by itself because NaN would pass every range comparison.
    if (!std::isfinite(depthKm) || !std::isfinite(distanceKm) || depthKm < 0 || distanceKm < 0 ||
        depthKm > maxDepthKm() || distanceKm > maxDistKm()) {
        return std::nullopt;
    }
    const Bracket d = bracket(m_depths, depthKm);
    const Bracket x = bracket(m_distances, distanceKm);
    // Interpolates along distance at both depths, then between the two results: 10 s and 12 s at
    // depth fraction 0.5 give 11 s.
    const double a0 = cell(sWave, d.lower, x.lower) +
                      (cell(sWave, d.lower, x.upper) - cell(sWave, d.lower, x.lower)) * x.fraction;
    const double a1 = cell(sWave, d.upper, x.lower) +
                      (cell(sWave, d.upper, x.upper) - cell(sWave, d.upper, x.lower)) * x.fraction;
    return a0 + (a1 - a0) * d.fraction;
}

std::optional<double> JmaTravelTable::radiusKm(bool sWave, double depthKm,
                                               double elapsedSeconds) const {
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds <= 0) {
        return 0.0;
    }
    // Once the wave is past the last distance of the table there is no radius to give, and the
    // same holds for a depth that time() refuses.
    const std::optional<double> toEdge = time(sWave, depthKm, maxDistKm());
    if (!toEdge || elapsedSeconds > *toEdge) {
        return std::nullopt;
    }
    double lo = 0;
    double hi = maxDistKm();
    // Bisection, which relies on the time growing with distance. Forty halvings shrink a 2000 km
    // range to about 2e-9 km. Before the wave reaches the surface, each step lowers hi, so the
    // result approaches 0.
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2;
        const std::optional<double> t = time(sWave, depthKm, mid);
        if (t && elapsedSeconds <= *t) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return (lo + hi) / 2;
}

}  // namespace varnek
