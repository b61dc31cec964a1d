// Pattern search from a start point: the compass and diagonal probes, then depth.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "services/hypo/estimator/estimator_parts.h"

namespace varnek {

namespace {

constexpr double kMinStepKm = 0.4;
// A probe wins only when it is better by more than this.
constexpr double kMinGain = 1e-6;
constexpr double kDiagonal = 0.7;

struct Probe {
    double northSteps;
    double eastSteps;
    double depthSteps;
};

// Compass points, diagonals, then down and up.
constexpr std::array<Probe, 10> kProbes{{
    {1, 0, 0},
    {-1, 0, 0},
    {0, 1, 0},
    {0, -1, 0},
    {kDiagonal, kDiagonal, 0},
    {kDiagonal, -kDiagonal, 0},
    {-kDiagonal, kDiagonal, 0},
    {-kDiagonal, -kDiagonal, 0},
    {0, 0, 1},
    {0, 0, -1},
}};
constexpr std::size_t kHorizontalProbes = 8;

}  // namespace

HypoEstimator::Candidate HypoEstimator::refine(const PickSet& picks, const QuietSet& quiet,
                                               int probeBudget, double nowRel, double lat,
                                               double lon, double depthKm, double firstStepKm,
                                               bool lockDepth) {
    double cost = eval(picks, quiet, nowRel, lat, lon, depthKm);
    // Every point this search has costed. A probe that lands exactly on one of them (the way
    // back after a move, mostly) is not evaluated again: its cost is what it was, and it still
    // counts against the evaluation limit, so the search takes the same path either way.
    std::vector<Candidate> costed;
    costed.reserve(static_cast<std::size_t>(std::max(probeBudget, 0)) + kProbes.size() + 1);
    costed.push_back({lat, lon, depthKm, cost});
    const auto costAt = [&](double atLat, double atLon, double atDepthKm) {
        const auto known = std::find_if(costed.rbegin(), costed.rend(), [&](const Candidate& c) {
            return c.lat == atLat && c.lon == atLon && c.depthKm == atDepthKm;
        });
        if (known != costed.rend()) {
            ++m_evalCount;
            return known->cost;
        }
        const double atCost = eval(picks, quiet, nowRel, atLat, atLon, atDepthKm);
        costed.push_back({atLat, atLon, atDepthKm, atCost});
        return atCost;
    };
    double step = firstStepKm;
    double depthStep = std::max(step / 2.0, 6.0);
    int probes = 0;
    const std::size_t probeCount = lockDepth ? kHorizontalProbes : kProbes.size();
    while (step >= kMinStepKm && probes < probeBudget && m_evalCount <= kMaxEvaluations) {
        const double dLat = step / 111.2;
        const double dLon =
            step / (std::max(std::cos(lat * std::numbers::pi / 180.0), 0.2) * 111.3);
        double passBest = cost;
        std::optional<Candidate> winner;
        for (std::size_t p = 0; p < probeCount; ++p) {
            const Probe& probe = kProbes[p];
            const double probeLat = lat + probe.northSteps * dLat;
            const double probeLon = lon + probe.eastSteps * dLon;
            const double probeDepth =
                std::clamp(depthKm + probe.depthSteps * depthStep, kMinDepthKm, kMaxDepthKm);
            const double probeCost = costAt(probeLat, probeLon, probeDepth);
            ++probes;
            if (probeCost < passBest - kMinGain) {
                passBest = probeCost;
                winner = Candidate{probeLat, probeLon, probeDepth, probeCost};
            }
        }
        if (winner) {
            lat = winner->lat;
            lon = winner->lon;
            depthKm = winner->depthKm;
            cost = winner->cost;
        } else {
            step /= 2.0;
            depthStep = std::max(depthStep / 2.0, 1.0);
        }
    }
    return {lat, lon, depthKm, cost};
}

}  // namespace varnek
