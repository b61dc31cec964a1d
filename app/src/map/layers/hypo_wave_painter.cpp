/*
 * Draws the moving P and S rings of a list of estimates, and separately the cross for an
 * epicentre. The painter is tied to one instant: ring radii are worked out from that time on each
 * call, so a later frame needs a new painter. It keeps references to the camera and the list, so
 * both must outlive it. Painting and the frame key feed the same radii to the same brush and have
 * to change together.
 */
#include "map/layers/hypo_wave_painter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>

#include "map/kit/render/key_mix.h"
#include "services/hypo/hypo_estimate.h"

namespace varnek {
namespace {

constexpr double kCrossInsetPx = 7.0;
constexpr double kCrossDotRadiusPx = 2.6;

QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The white outline first, then the red stroke over it.
const std::array<QPen, 2>& crossPens() {
    // Built once on the first call and shared by every cross afterwards.
    static const std::array<QPen, 2> pens = [] {
        QColor outline(Qt::white);
        outline.setAlphaF(0.92f);
        return std::array<QPen, 2>{roundPen(outline, 8.0), roundPen(QColor(0xF4, 0x43, 0x36), 4.5)};
    }();
    return pens;
}

}  // namespace

HypoWavePainter::HypoWavePainter(const MapCamera& camera, const QList<HypoEstimate>& estimates,
                                 qint64 nowMs)
    : m_camera(camera), m_estimates(estimates), m_nowMs(nowMs), m_brush(camera) {}

void HypoWavePainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto estimate = m_estimates.crbegin(); estimate != m_estimates.crend(); ++estimate) {
        m_brush.drawRings(painter, size, estimate->lat, estimate->lon,
                          estimate->waveRadiusMetersAt(m_nowMs, false),
                          estimate->waveRadiusMetersAt(m_nowMs, true), true);
    }
}

quint64 HypoWavePainter::frameKey(const QSizeF& size) const {
    // Anything new that paint lets influence the rings must be mixed in here too, or a changed
    // picture would keep its old key. An empty list gives 0.
    quint64 key = 0;
    for (const HypoEstimate& estimate : m_estimates) {
        key = mixKey(key, m_brush.ringsKey(size, estimate.lat, estimate.lon,
                                           estimate.waveRadiusMetersAt(m_nowMs, false),
                                           estimate.waveRadiusMetersAt(m_nowMs, true)));
    }
    return key;
}

void HypoWavePainter::paintCross(QPainter& painter, const QRectF& box) {
    const QPointF c = box.center();
    // The inset leaves room for the round caps of the wide outline: in a 46 px box h is 23 - 7 =
    // 16, and the 8 px pen reaches 4 px further, to 20 of the 23 available.
    const double h = std::min(box.width(), box.height()) / 2 - kCrossInsetPx;
    const std::array<QLineF, 2> diagonals{QLineF(c.x() - h, c.y() - h, c.x() + h, c.y() + h),
                                          QLineF(c.x() - h, c.y() + h, c.x() + h, c.y() - h)};
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPen& pen : crossPens()) {
        painter.setPen(pen);
        painter.drawLines(diagonals.data(), static_cast<int>(diagonals.size()));
    }
    // Without this the dot would be ringed by the red pen left over from the loop.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(c, kCrossDotRadiusPx, kCrossDotRadiusPx);
}

}  // namespace varnek
