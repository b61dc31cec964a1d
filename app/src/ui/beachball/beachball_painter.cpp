/*
 * Samples the tensor's radiation value on a square grid around the unit disc, traces the
 * compressional region as a path and fills it inside a circular clip. paint scales that path to
 * the canvas, then adds the outline and either the axis dots or, without a tensor, a faint
 * diagonal. The constructor normalises its inputs, so the later steps work with a finite tensor
 * and a bounded resolution.
 */
#include "ui/beachball/beachball_painter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace varnek {

namespace {

constexpr int kMinResolution = 44;
constexpr int kMaxResolution = 168;
// From this radius on the ball is big enough for larger axis dots and a heavier outline.
constexpr qreal kLargeBallRadius = 60;

std::optional<BeachballTensor> finiteTensor(const std::optional<BeachballTensor>& tensor) {
    if (!tensor || !std::all_of(tensor->components.begin(), tensor->components.end(),
                                [](double value) { return std::isfinite(value); })) {
        return std::nullopt;
    }
    return tensor;
}

// The radiation value of the tensor in the direction that the lower-hemisphere equal-area
// projection puts at (x, y).
double radiationAt(const BeachballTensor& tensor, double x, double y) {
    // The binding fixes the component order: three diagonal terms, then three off-diagonal ones,
    // which count twice below because the tensor is symmetric.
    const auto& [mee, mnn, muu, men, meu, mnu] = tensor.components;
    const double r2 = x * x + y * y;
    // With this factor (e, n, u) has length 1 over the whole grid. The centre has r2 = 0 and u =
    // -1, straight down; the rim has r2 = 1 and u = 0, horizontal. The grid's corners reach r2 =
    // 2, where the root is 0, and the max keeps points farther out from giving NaN.
    const double s = std::sqrt(std::max(0.0, 2.0 - r2));
    const double e = x * s;
    // y grows southwards on the canvas, so north takes the opposite sign.
    const double n = -y * s;
    const double u = r2 - 1.0;
    return mee * e * e + mnn * n * n + muu * u * u +
           2.0 * (men * e * n + meu * e * u + mnu * n * u);
}

}  // namespace

// Clamping here as well as in resolutionFor covers callers that pass their own number;
// compressionPath divides by the resolution and sizes its grid from it.
BeachballPainter::BeachballPainter(std::optional<BeachballTensor> tensor, int resolution,
                                   bool showAxes, std::optional<QPointF> pAxis,
                                   std::optional<QPointF> tAxis)
    : m_tensor(finiteTensor(tensor)),
      m_resolution(std::clamp(resolution, kMinResolution, kMaxResolution)),
      m_showAxes(showAxes),
      m_pAxis(pAxis),
      m_tAxis(tAxis) {}

// Size 100 gives 78, size 40 gives 31.2 and is raised to 44, and size 300 gives 234 and is cut to
// 168. A size that is not finite counts as 0 and so gets 44. Clamping comes before rounding so
// that a huge size cannot overflow the integer.
int BeachballPainter::resolutionFor(qreal size) {
    const double scaled = std::isfinite(size) ? size * 0.78 : 0.0;
    const double bounded = std::clamp<double>(scaled, kMinResolution, kMaxResolution);
    return static_cast<int>(std::lround(bounded));
}

// Two tensors that were both dropped for a non-finite component compare equal here. The canvas
// size takes no part, as paint receives it separately.
bool BeachballPainter::shouldRepaint(const BeachballPainter& old) const {
    return m_tensor != old.m_tensor || m_resolution != old.m_resolution ||
           m_showAxes != old.m_showAxes || m_pAxis != old.m_pAxis || m_tAxis != old.m_tAxis;
}

void BeachballPainter::paint(QPainter& painter, const QSizeF& size) const {
    // The margin of 1 leaves room for the outer half of the outline, at most 0.9 wide.
    const qreal radius = std::min(size.width(), size.height()) / 2.0 - 1.0;
    // Written as a negation so that a NaN radius is turned away too.
    if (!(radius > 0)) {
        return;
    }
    const QColor ink = QColor::fromRgba(kInk);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shaded cells cover the square around the disc, so the clip is what cuts them to the
    // circle.
    painter.setClipPath(disc);
    painter.fillPath(disc, Qt::white);
    if (m_tensor) {
        // Points are scaled first and moved second, although the calls read the other way. With
        // radius 40 and centre (41, 41), the unit point (0.5, 0) lands at (61, 41).
        QTransform toCanvas;
        toCanvas.translate(centre.x(), centre.y());
        toCanvas.scale(radius, radius);
        painter.fillPath(toCanvas.map(compressionPath(*m_tensor, m_resolution)), ink);
    }
    // The clip ends before the outline, which would otherwise lose its outer half, and before the
    // axis dots, which may cross the rim.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, radius > kLargeBallRadius ? 1.8 : 1.2));
    painter.drawEllipse(centre, radius, radius);

    if (!m_tensor) {
        QColor faint = ink;
        faint.setAlphaF(0.25f);
        painter.setPen(QPen(faint, 1.5));
        painter.drawLine(centre + QPointF(-0.45 * radius, 0.45 * radius),
                         centre + QPointF(0.45 * radius, -0.45 * radius));
    } else if (m_showAxes) {
        drawAxis(painter, centre, m_pAxis, QStringLiteral("P"), true, radius);
        drawAxis(painter, centre, m_tAxis, QStringLiteral("T"), false, radius);
    }
    painter.restore();
}

// Values are taken at the (n + 1) × (n + 1) cell corners, so neighbouring cells share them and
// their edges meet exactly.
QPainterPath BeachballPainter::compressionPath(const BeachballTensor& tensor, int resolution) {
    const int n = resolution;
    // Maps 0..n onto -1..1: with n = 44, index 11 gives -0.5.
    const auto coordinate = [n](int k) { return 2.0 * k / n - 1.0; };
    std::vector<double> values(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1));
    const auto at = [&values, n](int row, int column) -> double& {
        return values[static_cast<size_t>(row) * static_cast<size_t>(n + 1) +
                      static_cast<size_t>(column)];
    };
    // A compressional first motion has a positive radiation value (the quadrants around the T
    // axis: a thrust's centre); the tracing below shades the cells whose value is negative, so
    // it is given the value's opposite.
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            at(i, j) = -radiationAt(tensor, coordinate(j), coordinate(i));
        }
    }
    QPainterPath path;
    // The triangles all turn the same way, so winding fill joins them without seams.
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < n; ++i) {
        const qreal top = coordinate(i);
        const qreal bottom = coordinate(i + 1);
        // Cells shaded whole are joined along the row into one rectangle: the same region
        // in a path of a few elements instead of two triangles per cell.
        int runStart = -1;
        const auto closeRun = [&](int end) {
            if (runStart >= 0) {
                const qreal left = coordinate(runStart);
                const qreal right = coordinate(end);
                path.addPolygon(QPolygonF{QPointF(left, top), QPointF(right, top),
                                          QPointF(right, bottom), QPointF(left, bottom),
                                          QPointF(left, top)});
                runStart = -1;
            }
        };
        for (int j = 0; j < n; ++j) {
            if (at(i, j) < 0 && at(i, j + 1) < 0 && at(i + 1, j) < 0 && at(i + 1, j + 1) < 0) {
                if (runStart < 0) {
                    runStart = j;
                }
                continue;
            }
            // A cell that is not wholly shaded ends the run at its left edge before its own
            // triangles are added.
            closeRun(j);
            // The cell is split along the diagonal from a to d. Inside a triangle the interpolated
            // value has one straight zero line, so four corners with alternating signs need no
            // special case.
            const QPointF a(coordinate(j), top);
            const QPointF b(coordinate(j + 1), top);
            const QPointF d(coordinate(j + 1), bottom);
            const QPointF e(coordinate(j), bottom);
            clipAndAdd(path, {a, b, d}, {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            clipAndAdd(path, {a, d, e}, {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
        // A run that reaches the right edge meets no further cell to close it.
        closeRun(n);
    }
    return path;
}

// Walks the three edges, keeping each negative corner and adding a point wherever the sign
// changes, which gives a triangle or a quadrilateral in the same turning direction. Values -1, 3,
// 1 keep the first corner and add points a quarter along the first edge and halfway along the
// third.
void BeachballPainter::clipAndAdd(QPainterPath& path, const std::array<QPointF, 3>& corners,
                                  const std::array<double, 3>& values) {
    // A NaN is not below zero, so a corner without a number counts as unshaded.
    const auto negative = [](double value) { return value < 0.0; };
    const int below = static_cast<int>(std::count_if(values.begin(), values.end(), negative));
    if (below == 0) {
        return;
    }
    if (below == 3) {
        path.addPolygon(QPolygonF{corners[0], corners[1], corners[2], corners[0]});
        return;
    }
    QPolygonF polygon;
    for (size_t k = 0; k < 3; ++k) {
        const size_t next = (k + 1) % 3;
        if (negative(values[k])) {
            polygon.append(corners[k]);
        }
        if (negative(values[k]) != negative(values[next])) {
            // One value is below zero and the other is not, so the divisor cannot be zero.
            const double t = values[k] / (values[k] - values[next]);
            polygon.append(corners[k] + (corners[next] - corners[k]) * t);
        }
    }
    if (polygon.size() >= 3) {
        polygon.append(polygon.first());
        path.addPolygon(polygon);
    }
}

// Fill and ring swap colours between the axes so that each dot stands out from its quadrant: P is
// white ringed in ink, T is ink ringed in white. Smaller balls get the dot without its letter.
void BeachballPainter::drawAxis(QPainter& painter, QPointF centre,
                                const std::optional<QPointF>& axis, const QString& label, bool isP,
                                qreal radius) {
    if (!axis) {
        return;
    }
    const QColor ink = QColor::fromRgba(kInk);
    const QPointF at = centre + QPointF(axis->x() * radius, axis->y() * radius);
    const qreal dot = radius > kLargeBallRadius ? 3.2 : 2.0;
    painter.setPen(QPen(isP ? ink : QColor(Qt::white), 0.9));
    painter.setBrush(isP ? QColor(Qt::white) : ink);
    painter.drawEllipse(at, dot, dot);
    if (radius >= kLargeBallRadius) {
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        // The P axis lies in a white (dilatational) quadrant and the T axis in a dark one.
        painter.setPen(isP ? ink : QColor(Qt::white));
        const QPointF topLeft = at + QPointF(5, -12);
        painter.drawText(QRectF(topLeft, QSizeF(40, 20)), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

}  // namespace varnek
