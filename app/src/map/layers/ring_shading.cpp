/*
 * Folds several tints of a ring into one radial gradient, so that a single fill shows them laid
 * over each other. A tint is a line of opacity over distance. gradient() collects the knots of its
 * tints, sorts them and sets a stop at each distance inside the ring, where compositeAt() blends
 * the tints in order. stroke() builds the tint of one soft-edged line, and reach() tells how far
 * the knots extend. Nothing is kept between calls.
 */
#include "map/layers/ring_shading.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace varnek::ring_shading {
namespace {

double tintOpacityAt(const RingTint& tint, double distance) {
    const auto* first = tint.knots.begin();
    const auto* last = first + tint.knotCount;
    // The count is tested first, so the knots are not read for a tint that has none.
    if (tint.knotCount == 0 || distance < first->x() || distance > (last - 1)->x()) {
        return 0.0;
    }
    for (const auto* knot = first + 1; knot != last; ++knot) {
        const QPointF& before = *(knot - 1);
        if (distance <= knot->x()) {
            const double span = knot->x() - before.x();
            // Between knots (10, 0) and (20, 0.8), distance 15 gives 0.4. A zero span would divide
            // by zero, so the later knot's opacity is taken.
            return span > 0 ? before.y() + (knot->y() - before.y()) * (distance - before.x()) / span
                            : knot->y();
        }
    }
    return 0.0;
}

// Premultiplied red, green, blue and alpha of the tints composited at one distance.
std::array<double, 4> compositeAt(std::span<const RingTint> tints, double distance) {
    std::array<double, 4> out{};
    for (const RingTint& tint : tints) {
        const double alpha = tintOpacityAt(tint, distance);
        const std::array<double, 4> source{qRed(tint.color) / 255.0 * alpha,
                                           qGreen(tint.color) / 255.0 * alpha,
                                           qBlue(tint.color) / 255.0 * alpha, alpha};
        for (size_t i = 0; i < out.size(); ++i) {
            // Source-over on premultiplied values, so later tints lie on top: two tints of alpha
            // 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
            out[i] = source[i] + (1.0 - alpha) * out[i];
        }
    }
    return out;
}

}  // namespace

RingTint stroke(QRgb color, double opacity, double radius, double width, double edge) {
    const double outside = width / 2 + edge / 2;
    // Radius 100, width 4 and edge 1 put the knots at 97.5, 98.5, 101.5 and 102.5. A stroke
    // narrower than its edge gets 0 here: both middle knots fall on the radius and the profile
    // becomes a triangle.
    const double inside = std::max(0.0, width / 2 - edge / 2);
    return {color,
            {QPointF(radius - outside, 0.0), QPointF(radius - inside, opacity),
             QPointF(radius + inside, opacity), QPointF(radius + outside, 0.0)},
            4};
}

// Without a single knot the result is (infinity, -infinity), so nearest exceeds furthest.
std::pair<double, double> reach(std::span<const RingTint> tints) {
    double nearest = std::numeric_limits<double>::infinity();
    double furthest = -std::numeric_limits<double>::infinity();
    for (const RingTint& tint : tints) {
        for (int i = 0; i < tint.knotCount; ++i) {
            nearest = std::min(nearest, tint.knots[i].x());
            furthest = std::max(furthest, tint.knots[i].x());
        }
    }
    return {nearest, furthest};
}

QRadialGradient gradient(std::span<const RingTint> tints, double inner, double outer) {
    QRadialGradient shade(QPointF(0.0, 0.0), outer, QPointF(0.0, 0.0), inner);
    const double span = outer - inner;
    if (!(span > 0)) {
        return shade;
    }
    QVarLengthArray<double, 16> distances;
    for (const RingTint& tint : tints) {
        for (int i = 0; i < tint.knotCount; ++i) {
            distances.append(tint.knots[i].x());
        }
    }
    // The knots arrive tint by tint; unsorted, the test against the last stop below would drop
    // some of them.
    std::sort(distances.begin(), distances.end());
    QGradientStops stops;
    stops.reserve(distances.size() + 2);
    // Gradients interpolate premultiplied colours, as compositing mixes them,
    // so straight lines between the composites are the composite in between.
    const auto stopAt = [&](double position, double distance) {
        // The stops take plain colours, so the premultiplied composite is divided by its alpha;
        // min() catches rounding just above 1.
        const auto [red, green, blue, alpha] = compositeAt(tints, distance);
        const QColor colour =
            alpha > 0 ? QColor::fromRgbF(static_cast<float>(std::min(1.0, red / alpha)),
                                         static_cast<float>(std::min(1.0, green / alpha)),
                                         static_cast<float>(std::min(1.0, blue / alpha)),
                                         static_cast<float>(std::min(1.0, alpha)))
                      : QColor(Qt::transparent);
        stops.append({position, colour});
    };
    // Must come before the loop, which compares each position with the last stop. Knots at or
    // outside the two circles get no stop of their own.
    stopAt(0.0, inner);
    for (const double distance : distances) {
        const double position = (distance - inner) / span;
        // Equal positions would replace each other: a step is ramped anyway.
        if (position > stops.last().first && position < 1.0) {
            stopAt(position, distance);
        }
    }
    stopAt(1.0, outer);
    shade.setStops(stops);
    return shade;
}

}  // namespace varnek::ring_shading
