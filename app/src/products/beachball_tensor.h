#pragma once

#include <QPointF>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>

namespace varnek {

// A symmetric moment tensor in east-north-up coordinates, the form a
// focal-mechanism ball is drawn from.
struct BeachballTensor {
    // Components in spherical coordinates (r up, t south, p east), as
    // moment-tensor catalogues publish them.
    struct Cmt {
        double mrr = 0.0;
        double mtt = 0.0;
        double mpp = 0.0;
        double mrt = 0.0;
        double mrp = 0.0;
        double mtp = 0.0;
    };
    // A fault plane; degrees.
    struct NodalPlane {
        double strike = 0.0;
        double dip = 0.0;
        double rake = 0.0;
    };

    // m_ee, m_nn, m_uu, m_en, m_eu, m_nu.
    std::array<double, 6> components{};

    static BeachballTensor fromCmt(const Cmt& cmt);
    // The unit double couple of slip along the plane.
    static BeachballTensor fromNodalPlane(const NodalPlane& plane);

    // Where an axis of azimuth and plunge (degrees) pierces the ball's drawing
    // plane: lower-hemisphere equal-area projection on the unit circle, x to
    // the right, y down the page. Nothing for an axis pointing upwards or for
    // angles that are not finite.
    static std::optional<QPointF> axisToPlane(double azimuth, double plunge);

    // A NaN component equals nothing.
    friend bool operator==(const BeachballTensor&, const BeachballTensor&) = default;
};

size_t qHash(const BeachballTensor& tensor, size_t seed = 0) noexcept;

}  // namespace varnek
