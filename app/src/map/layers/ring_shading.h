#pragma once

#include <QColor>
#include <QRadialGradient>

#include <array>
#include <span>

namespace varnek {

// One tint across a ring: a colour whose opacity runs in straight lines
// between knots (distance from the ring's centre in px, opacity) and is zero
// before the first knot and after the last.
struct RingTint {
    QRgb color = 0;
    std::array<QPointF, 4> knots{};
    int knotCount = 0;
};

namespace ring_shading {

// A stroke of `width` px centred on `radius`, its edges ramped over `edge` px
// as anti-aliasing ramps them.
RingTint stroke(QRgb color, double opacity, double radius, double width, double edge);

// The tints laid over each other in order, as a radial gradient about the
// origin running from distance `inner` (0) to `outer` (1). Where tints meet,
// the stops hold their composite, so one fill shows all of them.
QRadialGradient gradient(std::span<const RingTint> tints, double inner, double outer);

// The nearest and the furthest knot of the tints.
std::pair<double, double> reach(std::span<const RingTint> tints);

}  // namespace ring_shading
}  // namespace varnek
