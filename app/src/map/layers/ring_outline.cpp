#include "map/layers/ring_outline.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace varnek::ring_outline {
namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
// Chords of the sampled arcs stay this close to the true circle.
constexpr double kArcTolerancePx = 0.1;
// Pieces of a ring tested against the view are about this long.
constexpr double kPieceLengthPx = 32.0;
constexpr int kMaxRingPieces = 16384;

using Runs = QVarLengthArray<AngleSpan, 8>;

QPointF onCircle(double radius, double angle) {
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// Whether the annular sector can meet the view: a circle about its middle
// that holds it whole is tested.
bool sectorMayMeet(double inner, double outer, double from, double to, const QRectF& view) {
    const double half = (to - from) / 2;
    const QPointF middle = onCircle((inner + outer) / 2, from + half);
    // Half the band across, plus the chord from the middle angle to an end.
    const double reach =
        (outer - inner) / 2 + 2 * outer * std::sin(std::min(half, kFullTurn / 2) / 2);
    const double dx = std::max({view.left() - middle.x(), 0.0, middle.x() - view.right()});
    const double dy = std::max({view.top() - middle.y(), 0.0, middle.y() - view.bottom()});
    return dx * dx + dy * dy <= reach * reach;
}

// Whether some point of the view lies between the two radii.
bool viewMeetsBand(double inner, double outer, const QRectF& view) {
    const double nx = std::max({view.left(), 0.0, -view.right()});
    const double ny = std::max({view.top(), 0.0, -view.bottom()});
    const double fx = std::max(std::abs(view.left()), std::abs(view.right()));
    const double fy = std::max(std::abs(view.top()), std::abs(view.bottom()));
    return std::hypot(nx, ny) <= outer && std::hypot(fx, fy) >= inner;
}

double arcStep(double outer) {
    return std::min(0.25, std::sqrt(8 * kArcTolerancePx / std::max(outer, kArcTolerancePx)));
}

// Unit directions from `from` to `to` in equal turns of at most `step`. Each
// turns the one before it, so a long arc costs two sines in all rather than
// two a point; the last lies exactly at `to`, where the next sector starts.
using Directions = QVarLengthArray<QPointF, 128>;

void arcDirections(Directions& directions, double from, double to, double step) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(to - from) / step)));
    const double turn = (to - from) / steps;
    const double cosTurn = std::cos(turn);
    const double sinTurn = std::sin(turn);
    directions.resize(steps + 1);
    QPointF direction = onCircle(1.0, from);
    for (int i = 0; i < steps; ++i) {
        directions[i] = direction;
        direction = {cosTurn * direction.x() - sinTurn * direction.y(),
                     sinTurn * direction.x() + cosTurn * direction.y()};
    }
    directions[steps] = onCircle(1.0, to);
}

// Starts a contour along the arc of `radius`.
void startArc(QPainterPath& path, double radius, const Directions& directions) {
    path.moveTo(radius * directions.front());
    for (qsizetype i = 1; i < directions.size(); ++i) {
        path.lineTo(radius * directions[i]);
    }
}

// Outer arc one way, inner arc back (or the centre, for a sector of a disc):
// one closed outline.
void appendSector(QPainterPath& path, double inner, double outer, const Directions& directions) {
    startArc(path, outer, directions);
    if (inner > 0) {
        for (qsizetype i = directions.size() - 1; i >= 0; --i) {
            path.lineTo(inner * directions[i]);
        }
    } else {
        path.lineTo(0.0, 0.0);
    }
    path.closeSubpath();
}

// The top and the bottom of what appendSector outlines.
std::pair<double, double> verticalExtent(double inner, double outer, const Directions& directions) {
    double top = inner > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    double bottom = -top;
    for (const QPointF& direction : directions) {
        for (const double radius : {outer, std::max(inner, 0.0)}) {
            top = std::min(top, radius * direction.y());
            bottom = std::max(bottom, radius * direction.y());
        }
    }
    return {top, bottom};
}

void appendAnnulus(QPainterPath& path, double inner, double outer) {
    Directions directions;
    arcDirections(directions, 0.0, kFullTurn, arcStep(outer));
    startArc(path, outer, directions);
    path.closeSubpath();
    if (inner > 0) {
        startArc(path, inner, directions);
        path.closeSubpath();
    }
}

// The part of the disc of `radius` between the heights `top` and `bottom`:
// down its right side and back up its left, its cut edges lying exactly at
// those heights. Nothing where the disc does not reach.
void appendDiscStrip(QPainterPath& path, double radius, double top, double bottom, double step) {
    const double from = std::asin(std::clamp(top / radius, -1.0, 1.0));
    const double to = std::asin(std::clamp(bottom / radius, -1.0, 1.0));
    if (!(from < to)) {
        return;
    }
    Directions directions;
    arcDirections(directions, from, to, step);
    const qsizetype last = directions.size() - 1;
    const auto right = [&](qsizetype i) {
        const double y = i == 0      ? std::max(top, -radius)
                         : i == last ? std::min(bottom, radius)
                                     : radius * directions[i].y();
        return QPointF(radius * directions[i].x(), y);
    };
    path.moveTo(right(0));
    for (qsizetype i = 1; i <= last; ++i) {
        path.lineTo(right(i));
    }
    for (qsizetype i = last; i >= 0; --i) {
        const QPointF point = right(i);
        path.lineTo(-point.x(), point.y());
    }
    path.closeSubpath();
}

bool validRadii(double inner, double outer) {
    return std::isfinite(outer) && outer > 0 && inner < outer;
}

// The angles of the annulus that can show in `view`, as runs of pieces; a
// run of a whole turn when all of it can.
Runs visibleRuns(double inner, double outer, const QRectF& view) {
    Runs runs;
    if (!validRadii(inner, outer) || !viewMeetsBand(inner, outer, view)) {
        return runs;
    }
    if (view.contains(QRectF(-outer, -outer, 2 * outer, 2 * outer))) {
        runs.append({0.0, kFullTurn});
        return runs;
    }
    // Seen from outside, the view spans less than half a turn: only the
    // angles between its corners can show.
    const bool around = view.contains(QPointF(0.0, 0.0));
    double from = 0.0, to = kFullTurn;
    if (!around) {
        const double toward = std::atan2(view.center().y(), view.center().x());
        double low = 0.0, high = 0.0;
        for (const QPointF& corner :
             {view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight()}) {
            const double off =
                std::remainder(std::atan2(corner.y(), corner.x()) - toward, kFullTurn);
            low = std::min(low, off);
            high = std::max(high, off);
        }
        from = toward + low;
        to = toward + high;
    }
    const int pieces = static_cast<int>(
        std::clamp(std::ceil((to - from) * outer / kPieceLengthPx), 1.0, double{kMaxRingPieces}));
    const double piece = (to - from) / pieces;
    // Around the centre a run through angle 0 is one piece of ring: the
    // first run waits until the last one is known.
    int firstRunEnd = -1;
    int runStart = -1;
    for (int i = 0; i <= pieces; ++i) {
        const bool shown = i < pieces && sectorMayMeet(inner, outer, from + i * piece,
                                                       from + (i + 1) * piece, view);
        if (shown && runStart < 0) {
            runStart = i;
        } else if (!shown && runStart >= 0) {
            if (around && runStart == 0) {
                firstRunEnd = i;
            } else {
                const bool joins = around && i == pieces && firstRunEnd > 0;
                runs.append(
                    {from + runStart * piece, from + (joins ? pieces + firstRunEnd : i) * piece});
                firstRunEnd = joins ? -1 : firstRunEnd;
            }
            runStart = -1;
        }
    }
    if (firstRunEnd == pieces) {
        runs.append({0.0, kFullTurn});
    } else if (firstRunEnd > 0) {
        runs.append({from, from + firstRunEnd * piece});
    }
    return runs;
}

}  // namespace

QPainterPath visibleAnnulus(double inner, double outer, const QRectF& view) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    Directions directions;
    for (const AngleSpan& run : visibleRuns(inner, outer, view)) {
        if (run.to - run.from >= kFullTurn) {
            appendAnnulus(path, inner, outer);
        } else {
            arcDirections(directions, run.from, run.to, arcStep(outer));
            appendSector(path, inner, outer, directions);
        }
    }
    return path;
}

QList<QPainterPath> visibleAnnulusBatches(double inner, double outer, const QRectF& view,
                                          double rowHeight, int maxSpans) {
    QList<QPainterPath> batches;
    if (!(rowHeight > 0)) {
        return batches;
    }
    const double step = arcStep(outer);
    Directions directions;
    QVarLengthArray<std::pair<double, double>, 8> ranges;  // top and bottom, within the view
    for (const AngleSpan& run : visibleRuns(inner, outer, view)) {
        arcDirections(directions, run.from, run.to, step);
        const auto [top, bottom] = verticalExtent(inner, outer, directions);
        if (std::max(top, view.top()) < std::min(bottom, view.bottom())) {
            ranges.append({std::max(top, view.top()), std::min(bottom, view.bottom())});
        }
    }
    std::sort(ranges.begin(), ranges.end());
    // Rows through the centre's column may meet the band on both sides.
    const int spansPerRow = view.left() < 0 && view.right() > 0 ? 2 : 1;
    const double stripHeight = std::max(1, maxSpans / spansPerRow - 1) * rowHeight;
    for (qsizetype i = 0; i < ranges.size();) {
        const double top = ranges[i].first;
        double bottom = ranges[i].second;
        for (++i; i < ranges.size() && ranges[i].first <= bottom; ++i) {
            bottom = std::max(bottom, ranges[i].second);
        }
        const int strips = static_cast<int>(std::ceil((bottom - top) / stripHeight));
        for (int k = 0; k < strips; ++k) {
            // Neighbours share their edge to the bit, so no row falls between them.
            const double from = top + (bottom - top) * k / strips;
            const double to = top + (bottom - top) * (k + 1) / strips;
            QPainterPath strip;
            strip.setFillRule(Qt::OddEvenFill);
            appendDiscStrip(strip, outer, from, to, step);
            if (inner > 0) {
                appendDiscStrip(strip, inner, from, to, step);
            }
            if (!strip.isEmpty()) {
                batches.append(strip);
            }
        }
    }
    return batches;
}

QList<QPainterPath> visibleSectors(double inner, double outer, std::span<const AngleSpan> spans,
                                   const QRectF& view, double rowHeight, int maxRows) {
    QList<QPainterPath> batches;
    if (!validRadii(inner, outer) || !viewMeetsBand(inner, outer, view) || !(rowHeight > 0)) {
        return batches;
    }
    const double step = arcStep(outer);
    Directions directions;
    int batchRows = 0;
    for (const AngleSpan& span : spans) {
        if (!sectorMayMeet(inner, outer, span.from, span.to, view)) {
            continue;
        }
        arcDirections(directions, span.from, span.to, step);
        const auto [top, bottom] = verticalExtent(inner, outer, directions);
        // A sector starting and ending inside a row still touches both.
        const int rows = static_cast<int>(std::ceil((bottom - top) / rowHeight)) + 1;
        if (batches.isEmpty() || batchRows + rows > maxRows) {
            batches.append(QPainterPath());
            batchRows = 0;
        }
        appendSector(batches.last(), inner, outer, directions);
        batchRows += rows;
    }
    return batches;
}

}  // namespace varnek::ring_outline
