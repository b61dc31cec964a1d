#include "map/layers/wave_ring_brush.h"

#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace varnek {
namespace {

constexpr double kMetersPerDegree = 111320.0;
constexpr double kProbeDegrees = 0.01;
constexpr double kMinCos = 0.05;  // keeps rings near the poles finite
constexpr double kMaxLatitude = 85.0;
constexpr double kBandInnerRadius = 0.82;

QColor withOpacity(QRgb rgb, double opacity) {
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QPen ringPen(QRgb rgb, double opacity, double width) {
    QPen pen(withOpacity(rgb, opacity), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Glow, halo and core of one front, widest first.
using RingPens = std::array<QPen, 3>;

const RingPens& sPens() {
    static const RingPens pens{ringPen(WaveRingBrush::kSRingColor, 0.10, 15.6),
                               ringPen(WaveRingBrush::kSRingColor, 0.28, 7.28),
                               ringPen(WaveRingBrush::kSRingColor, 1.0, 2.6)};
    return pens;
}

const RingPens& pPens() {
    static const RingPens pens{ringPen(WaveRingBrush::kPRingColor, 0.10, 13.0),
                               ringPen(WaveRingBrush::kPRingColor, 0.24, 6.24),
                               ringPen(WaveRingBrush::kPRingColor, 1.0, 2.6)};
    return pens;
}

// The band in unit space: the disc of radius 1 less the one of 0.82.
const QPainterPath& sBandPath() {
    static const QPainterPath path = [] {
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addEllipse(QRectF(-1.0, -1.0, 2.0, 2.0));
        band.addEllipse(QRectF(-kBandInnerRadius, -kBandInnerRadius, 2 * kBandInnerRadius,
                               2 * kBandInnerRadius));
        return band;
    }();
    return path;
}

// Tints the outer 18 % of the S disc: clear inside, peaking just inside the
// front, fading to nothing at the front itself.
const QBrush& sBandBrush() {
    static const QBrush brush = [] {
        QRadialGradient gradient(QPointF(0.0, 0.0), 1.0);
        gradient.setSpread(QGradient::PadSpread);
        gradient.setColorAt(0.0, Qt::transparent);
        gradient.setColorAt(kBandInnerRadius, Qt::transparent);
        gradient.setColorAt(0.965, QColor(0xFF, 0x5A, 0x36, 0x4D));
        gradient.setColorAt(1.0, QColor(0xFF, 0x5A, 0x36, 0x00));
        return QBrush(gradient);
    }();
    return brush;
}

void strokeRing(QPainter& painter, const QRectF& rect, bool dashed, double dash,
                const RingPens& pens) {
    painter.setBrush(Qt::NoBrush);
    if (dashed) {
        const QPainterPath path = WaveRingBrush::dashedOvalPath(rect, dash);
        for (const QPen& pen : pens) {
            painter.strokePath(path, pen);
        }
        return;
    }
    for (const QPen& pen : pens) {
        painter.setPen(pen);
        painter.drawEllipse(rect);
    }
}

QRectF rectAround(const QPointF& centre, const WaveRingBrush::Radii& radii) {
    return QRectF(centre.x() - radii.horizontal, centre.y() - radii.vertical, 2 * radii.horizontal,
                  2 * radii.vertical);
}

// The larger extent, with NaN winning, so a broken radius is never culled as
// if it were small.
double extent(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::nan("");
    }
    return std::max(a, b);
}

}  // namespace

WaveRingBrush::WaveRingBrush(const MapCamera& camera) : m_camera(camera) {}

QPointF WaveRingBrush::pxPerDegree(const QPointF& centre, double latitude, double longitude) const {
    const QPointF east =
        m_camera.latLngToScreen({latitude, std::clamp(longitude + kProbeDegrees, -180.0, 180.0)});
    const QPointF north = m_camera.latLngToScreen(
        {std::clamp(latitude + kProbeDegrees, -kMaxLatitude, kMaxLatitude), longitude});
    return {std::abs(east.x() - centre.x()) / kProbeDegrees,
            std::abs(north.y() - centre.y()) / kProbeDegrees};
}

WaveRingBrush::Radii WaveRingBrush::radiiFor(const QPointF& pxPerDegree, double latitude,
                                             double meters) {
    const double degrees = meters / kMetersPerDegree;
    const double cosLatitude =
        std::clamp(std::abs(std::cos(latitude * M_PI / 180.0)), kMinCos, 1.0);
    return {degrees / cosLatitude * pxPerDegree.x(), degrees * pxPerDegree.y()};
}

WaveRingBrush::Radii WaveRingBrush::radiiPx(const QPointF& centre, double latitude,
                                            double longitude, double meters) const {
    return radiiFor(pxPerDegree(centre, latitude, longitude), latitude, meters);
}

void WaveRingBrush::drawRings(QPainter& painter, const QSizeF& size, double latitude,
                              double longitude, double pMeters, double sMeters, bool dashed) const {
    const QPointF centre = m_camera.latLngToScreen({latitude, longitude});
    const QPointF scale = pxPerDegree(centre, latitude, longitude);
    const Radii s = radiiFor(scale, latitude, sMeters);
    const Radii p = radiiFor(scale, latitude, pMeters);
    const double horizontal = extent(s.horizontal, p.horizontal);
    const double vertical = extent(s.vertical, p.vertical);
    if (centre.x() + horizontal < -kCullMarginPx ||
        centre.x() - horizontal > size.width() + kCullMarginPx ||
        centre.y() + vertical < -kCullMarginPx ||
        centre.y() - vertical > size.height() + kCullMarginPx) {
        return;
    }
    drawS(painter, rectAround(centre, s), dashed);
    drawP(painter, rectAround(centre, p), dashed);
}

void WaveRingBrush::drawS(QPainter& painter, const QRectF& rect, bool dashed) const {
    const double halfWidth = rect.width() / 2;
    const double halfHeight = rect.height() / 2;
    if (!(halfWidth > 0) || !(halfHeight > 0)) {
        return;
    }
    painter.save();
    painter.translate(rect.center());
    painter.scale(halfWidth, halfHeight);
    painter.fillPath(sBandPath(), sBandBrush());
    painter.restore();
    strokeRing(painter, rect, dashed, kSDashPx, sPens());
}

void WaveRingBrush::drawP(QPainter& painter, const QRectF& rect, bool dashed) const {
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    strokeRing(painter, rect, dashed, kPDashPx, pPens());
}

QPainterPath WaveRingBrush::dashedOvalPath(const QRectF& rect, double dash) {
    QPainterPath dashes;
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return dashes;
    }
    QPainterPath oval;
    oval.addEllipse(rect);
    // Walked on the flattened contour: one pass finds every dash's ends, where
    // asking the path for each length's percent would walk it again per dash.
    std::vector<double> along;  // contour length at each corner
    for (const QPolygonF& contour : oval.toSubpathPolygons()) {
        if (contour.size() < 2) {
            continue;
        }
        along.assign(1, 0.0);
        for (qsizetype i = 1; i < contour.size(); ++i) {
            along.push_back(along.back() + QLineF(contour[i - 1], contour[i]).length());
        }
        const double length = along.back();
        if (!std::isfinite(length) || length <= 0) {
            continue;
        }
        double period = dash + kDashGapPx;
        double on = dash;
        const double count = length / period;
        if (count > kMaxDashesPerContour) {
            period *= count / kMaxDashesPerContour;
            on *= count / kMaxDashesPerContour;
        }
        // Counted, not stepped: summed periods could fall an ulp short of the end.
        const qsizetype dashCount =
            std::min<qsizetype>(static_cast<qsizetype>(std::ceil(count)), kMaxDashesPerContour);
        const qsizetype last = contour.size() - 1;
        qsizetype corner = 1;  // the first corner at or beyond the current point
        const auto pointAt = [&](double at) {
            while (corner < last && along[corner] < at) {
                ++corner;
            }
            const double span = along[corner] - along[corner - 1];
            const double t = span > 0 ? (at - along[corner - 1]) / span : 0.0;
            return QLineF(contour[corner - 1], contour[corner]).pointAt(std::clamp(t, 0.0, 1.0));
        };
        for (qsizetype dashIndex = 0; dashIndex < dashCount; ++dashIndex) {
            const double start = static_cast<double>(dashIndex) * period;
            const double end = std::min(start + on, length);
            dashes.moveTo(pointAt(start));
            // The corners inside the dash keep it on the oval.
            while (corner < last && along[corner] < end) {
                dashes.lineTo(contour[corner]);
                ++corner;
            }
            dashes.lineTo(pointAt(end));
        }
    }
    return dashes;
}

}  // namespace varnek
