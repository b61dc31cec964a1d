#include "products/beachball_tensor.h"

#include <QHashFunctions>

#include <cmath>
#include <numbers>

namespace varnek {
namespace {

// An axis this far above the horizontal still counts as horizontal.
constexpr double kUpwardTolerance = 1e-9;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

BeachballTensor BeachballTensor::fromCmt(const Cmt& cmt) {
    // Up is r, north is minus t, east is p.
    return {{cmt.mpp, cmt.mtt, cmt.mrr, -cmt.mtp, cmt.mrp, -cmt.mrt}};
}

BeachballTensor BeachballTensor::fromNodalPlane(const NodalPlane& plane) {
    const double strike = radians(plane.strike);
    const double dip = radians(plane.dip);
    const double rake = radians(plane.rake);
    // Slip direction and fault normal, east-north-up.
    const double ue =
        std::cos(rake) * std::sin(strike) - std::sin(rake) * std::cos(dip) * std::cos(strike);
    const double un =
        std::cos(rake) * std::cos(strike) + std::sin(rake) * std::cos(dip) * std::sin(strike);
    const double uu = std::sin(rake) * std::sin(dip);
    const double ne = std::sin(dip) * std::cos(strike);
    const double nn = -std::sin(dip) * std::sin(strike);
    const double nu = std::cos(dip);
    return {{2 * ue * ne, 2 * un * nn, 2 * uu * nu, ue * nn + un * ne, ue * nu + uu * ne,
             un * nu + uu * nn}};
}

std::optional<QPointF> BeachballTensor::axisToPlane(double azimuth, double plunge) {
    const double sinPlunge = std::sin(radians(plunge));
    if (sinPlunge < -kUpwardTolerance) {
        return std::nullopt;
    }
    const double radius = std::cos(radians(plunge)) / std::sqrt(1 + sinPlunge);
    const double x = radius * std::sin(radians(azimuth));
    const double y = -radius * std::cos(radians(azimuth));
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;  // an unknown angle has no place on the ball
    }
    return QPointF(x, y);
}

size_t qHash(const BeachballTensor& tensor, size_t seed) noexcept {
    return qHashRange(tensor.components.begin(), tensor.components.end(), seed);
}

}  // namespace varnek
