#pragma once

namespace varnek {

// A CSS-style easing curve from (0, 0) to (1, 1) through two control points.
struct CubicBezierEasing {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 1.0;
    double y2 = 1.0;

    // The eased value at progress t in 0..1: x(s) = t is solved for s by
    // bisection (x is monotonic for control x in 0..1), then y(s) is returned.
    double at(double t) const {
        const auto bezier = [](double s, double a, double b) {
            const double u = 1.0 - s;
            return 3.0 * u * u * s * a + 3.0 * u * s * s * b + s * s * s;
        };
        double low = 0.0, high = 1.0, s = t;
        for (int i = 0; i < 60; ++i) {
            s = (low + high) / 2.0;
            (bezier(s, x1, x2) < t ? low : high) = s;
        }
        return bezier(s, y1, y2);
    }
};

}  // namespace varnek
