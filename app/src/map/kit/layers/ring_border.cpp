#include "map/kit/layers/ring_border.h"

#include <algorithm>

namespace varnek::ring_border {
namespace {

bool segmentMeets(const QPointF& a, const QPointF& b, const QRectF& reach) {
    return std::max(a.x(), b.x()) >= reach.left() && std::min(a.x(), b.x()) <= reach.right() &&
           std::max(a.y(), b.y()) >= reach.top() && std::min(a.y(), b.y()) <= reach.bottom();
}

}  // namespace

void addPartsWithin(QPainterPath& path, const QPolygonF& ring, const QRectF& reach) {
    const qsizetype count = ring.size();
    // Segment i runs from vertex i to vertex i + 1, the last one back to vertex
    // 0. A segment that meets the rectangle is stroked with its neighbours on
    // both sides, so a thin pen's stroker draws it as it does within the ring.
    const auto meetsAlone = [&](qsizetype i) {
        return segmentMeets(ring[i % count], ring[(i + 1) % count], reach);
    };
    const auto meets = [&](qsizetype i) {
        return meetsAlone(i + count - 1) || meetsAlone(i) || meetsAlone(i + 1);
    };
    qsizetype outside = -1;
    for (qsizetype i = 0; i < count && outside < 0; ++i) {
        if (!meets(i)) {
            outside = i;
        }
    }
    if (outside < 0) {
        path.addPolygon(ring);
        path.closeSubpath();
        return;
    }
    // From a segment that stays outside once around, so no run is cut in two.
    bool inRun = false;
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = (outside + step) % count;
        if (!meets(i)) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            path.moveTo(ring[i]);
            inRun = true;
        }
        path.lineTo(ring[(i + 1) % count]);
    }
}

}  // namespace varnek::ring_border
