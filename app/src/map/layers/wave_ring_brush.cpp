#include "map/layers/wave_ring_brush.h"

#include <QBrush>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "map/kit/render/key_mix.h"
#include "map/layers/ring_band_filler.h"
#include "map/layers/ring_outline.h"
#include "map/layers/ring_shading.h"

namespace varnek {

namespace {

// Glow, halo and core, widest first, and the dash of a dashed outline.
struct RingFront {
    struct Stroke {
        double opacity;
        double width;
    };
    QRgb color;
    std::array<Stroke, 3> strokes;
    double dash;
    bool band;
};

constexpr double kMetersPerDegree = 111320.0;
constexpr double kProbeDegrees = 0.01;
constexpr double kMinCos = 0.05;  // keeps rings near the poles finite
constexpr double kMaxLatitude = 85.0;
// The band tints the outer 18 % of the S disc: clear inside, peaking just
// inside the front, fading to nothing at the front itself.
constexpr double kBandInnerRadius = 0.82;
constexpr double kBandPeakRadius = 0.965;
constexpr QRgb kBandColor = 0xFF5A36;
constexpr double kBandPeakOpacity = 0x4D / 255.0;
// The raster engine hands a fill of 96 spans or more to its worker threads,
// about 64 spans each. Where the spans are short (dashes, and rings
// no wider than this many device pixels) waking those threads costs more than
// blending them: such rings are filled in batches of just fewer spans, which
// the engine blends on the painting thread (a dash gives one span a row). Wider
// rings keep the threads, which their long spans repay.
constexpr double kMaxShortSpanPx = 48.0;
constexpr int kMaxSpansPerFill = 94;
// A gradient holds 1024 colours from its inner to its outer circle: a band
// wider than this gets its own fill, so the strokes' edges stay sharp.
constexpr double kMaxSharedShadePx = 256.0;
constexpr double kRadiusStepsPerDevicePx = 4.0;

constexpr RingFront kSFront{WaveRingBrush::kSRingColor,
                            {{{0.10, 15.6}, {0.28, 7.28}, {1.0, 2.6}}},
                            WaveRingBrush::kSDashPx,
                            true};
constexpr RingFront kPFront{WaveRingBrush::kPRingColor,
                            {{{0.10, 13.0}, {0.24, 6.24}, {1.0, 2.6}}},
                            WaveRingBrush::kPDashPx,
                            false};

// The larger extent, with NaN winning, so a broken radius is never culled as
// if it were small.
double extent(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::nan("");
    }
    return std::max(a, b);
}

// The dashes of the oval of `rect` as angles about its centre, with the
// vertical squeezed by `squash` so the oval is a circle.
QVarLengthArray<AngleSpan, 256> dashSpans(const QRectF& rect, double dash, double squash) {
    QVarLengthArray<AngleSpan, 256> spans;
    const QPainterPath dashes = WaveRingBrush::dashedOvalPath(rect, dash);
    const QPointF centre = rect.center();
    const auto angleOf = [&](int i) {
        const QPainterPath::Element& e = dashes.elementAt(i);
        return std::atan2((e.y - centre.y()) / squash, e.x - centre.x());
    };
    double start = 0.0, previous = 0.0, sweep = 0.0;
    const auto finish = [&] {
        spans.append(sweep >= 0 ? AngleSpan{start, start + sweep}
                                : AngleSpan{start + sweep, start});
    };
    for (int i = 0; i < dashes.elementCount(); ++i) {
        const double angle = angleOf(i);
        if (dashes.elementAt(i).isMoveTo()) {
            if (i > 0) {
                finish();
            }
            start = previous = angle;
            sweep = 0.0;
            continue;
        }
        // Summed turn by turn, so a dash round the whole of a tiny oval stays whole.
        sweep += std::remainder(angle - previous, 2 * std::numbers::pi);
        previous = angle;
    }
    if (dashes.elementCount() > 0) {
        finish();
    }
    return spans;
}

// In ring space the front is a circle of its horizontal radius: the vertical
// is squeezed by the ratio of the radii, which on a Web Mercator map stays
// close to 1, so the strokes keep their width.
void drawFront(QPainter& painter, const QSizeF& size, const QPointF& centre,
               const WaveRingBrush::Radii& radii, const RingFront& front, bool dashed) {
    const double radius = radii.horizontal;
    if (!(radius > 0) || !(radii.vertical > 0) || !std::isfinite(radius) ||
        !std::isfinite(radii.vertical)) {
        return;
    }
    const double squash = radii.vertical / radius;
    // Edges along the ring ramp over one device pixel, as anti-aliasing would
    // draw them; the fills themselves are aliased (several times cheaper),
    // their outlines lying where the tints are clear. Only the ends of dashes
    // cross the ring; aliased, a dash's end steps by at most a pixel, where
    // anti-aliasing made the dashed rings several times dearer.
    const double edge = 1.0 / std::max(1.0, painter.deviceTransform().m11());
    const QRectF view((-centre.x() - WaveRingBrush::kCullMarginPx),
                      (-centre.y() - WaveRingBrush::kCullMarginPx) / squash,
                      size.width() + 2 * WaveRingBrush::kCullMarginPx,
                      (size.height() + 2 * WaveRingBrush::kCullMarginPx) / squash);

    std::array<RingTint, 4> tints;
    size_t bandCount = 0;
    if (front.band) {
        tints[bandCount++] = {
            kBandColor,
            {QPointF(kBandInnerRadius * radius, 0.0),
             QPointF(kBandPeakRadius * radius, kBandPeakOpacity), QPointF(radius, 0.0)},
            3};
    }
    for (size_t i = 0; i < front.strokes.size(); ++i) {
        tints[bandCount + i] = ring_shading::stroke(front.color, front.strokes[i].opacity, radius,
                                                    front.strokes[i].width, edge);
    }
    const std::span<const RingTint> all(tints.data(), bandCount + front.strokes.size());
    const auto [nearest, furthest] = ring_shading::reach(all);
    const bool shared = !dashed && furthest - nearest <= kMaxSharedShadePx;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(centre);
    painter.scale(1.0, squash);
    const double rowHeight = 1.0 / std::abs(painter.deviceTransform().m22());
    const auto fill = [&](std::span<const RingTint> layer, bool dashes) {
        const auto [near, far] = ring_shading::reach(layer);
        const double inner = std::max(0.0, near - edge);
        const double outer = far + edge;
        const QRadialGradient gradient = ring_shading::gradient(layer, inner, outer);
        const QRectF oval(centre.x() - radius, centre.y() - radii.vertical, 2 * radius,
                          2 * radii.vertical);
        QVarLengthArray<AngleSpan, 256> spans;
        if (dashes) {
            spans = dashSpans(oval, front.dash, squash);
        }
        if (ring_band_filler::fill(painter, gradient, spans)) {
            return;
        }
        const QBrush shade(gradient);
        if (!dashes && (outer - inner) / rowHeight > kMaxShortSpanPx) {
            const QPainterPath annulus = ring_outline::visibleAnnulus(inner, outer, view);
            if (!annulus.isEmpty()) {
                painter.fillPath(annulus, shade);
            }
            return;
        }
        const QList<QPainterPath> batches =
            dashes ? ring_outline::visibleSectors(inner, outer, spans, view, rowHeight,
                                                  kMaxSpansPerFill)
                   : ring_outline::visibleAnnulusBatches(inner, outer, view, rowHeight,
                                                         kMaxSpansPerFill);
        for (const QPainterPath& batch : batches) {
            painter.fillPath(batch, shade);
        }
    };
    if (shared) {
        fill(all, false);
    } else {
        if (bandCount > 0) {
            fill(all.first(bandCount), false);
        }
        fill(all.subspan(bandCount), dashed);
    }
    painter.restore();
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

WaveRingBrush::Radii WaveRingBrush::snapped(const Radii& radii) const {
    const double steps = kRadiusStepsPerDevicePx * m_camera.pixelRatio();
    return {std::round(radii.horizontal * steps) / steps,
            std::round(radii.vertical * steps) / steps};
}

std::optional<WaveRingBrush::Placement> WaveRingBrush::place(const QSizeF& size, double latitude,
                                                             double longitude, double pMeters,
                                                             double sMeters) const {
    const QPointF centre = m_camera.latLngToScreen({latitude, longitude});
    const QPointF scale = pxPerDegree(centre, latitude, longitude);
    const Radii s = snapped(radiiFor(scale, latitude, sMeters));
    const Radii p = snapped(radiiFor(scale, latitude, pMeters));
    const double horizontal = extent(s.horizontal, p.horizontal);
    const double vertical = extent(s.vertical, p.vertical);
    if (centre.x() + horizontal < -kCullMarginPx ||
        centre.x() - horizontal > size.width() + kCullMarginPx ||
        centre.y() + vertical < -kCullMarginPx ||
        centre.y() - vertical > size.height() + kCullMarginPx) {
        return std::nullopt;
    }
    return Placement{centre, p, s};
}

void WaveRingBrush::drawRings(QPainter& painter, const QSizeF& size, double latitude,
                              double longitude, double pMeters, double sMeters, bool dashed) const {
    const std::optional<Placement> rings = place(size, latitude, longitude, pMeters, sMeters);
    if (!rings) {
        return;
    }
    drawFront(painter, size, rings->centre, rings->s, kSFront, dashed);
    drawFront(painter, size, rings->centre, rings->p, kPFront, dashed);
}

quint64 WaveRingBrush::ringsKey(const QSizeF& size, double latitude, double longitude,
                                double pMeters, double sMeters) const {
    const std::optional<Placement> rings = place(size, latitude, longitude, pMeters, sMeters);
    if (!rings) {
        return 0;
    }
    quint64 key = 1;
    for (const double value : {rings->centre.x(), rings->centre.y(), rings->p.horizontal,
                               rings->p.vertical, rings->s.horizontal, rings->s.vertical}) {
        key = mixKey(key, std::bit_cast<quint64>(value));
    }
    return key;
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
