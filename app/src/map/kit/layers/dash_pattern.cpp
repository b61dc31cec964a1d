/*
 * Scales a dash pattern to fit a line's length on screen, which is the sum of its segments.
 */
#include "map/kit/layers/dash_pattern.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace varnek {

QList<qreal> wholeDashPattern(double length, DashPattern pattern, double strokeWidth) {
    const double period = pattern.dash + pattern.gap;
    double scale = 1.0;
    if (length > 0.0 && period > 0.0) {
        // n gaps and n + 1 dashes fill the line.
        const double gaps = std::max(0.0, std::round((length - pattern.dash) / period));
        // Length 100 with dash 8 and gap 6: 92 / 14 rounds to 7 gaps, which need 106, so the scale
        // is 100 / 106.
        scale = length / (gaps * period + pattern.dash);
    }
    const double width = strokeWidth > 0.0 ? strokeWidth : 1.0;
    return {pattern.dash * scale / width, pattern.gap * scale / width};
}

double screenLength(const QPolygonF& points) {
    double length = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        length += QLineF(points[i - 1], points[i]).length();
    }
    return length;
}

}  // namespace varnek
