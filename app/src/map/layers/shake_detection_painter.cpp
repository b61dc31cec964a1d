/*
 * Turns elapsed time into a pulse and paints map cells with it. After start(), each advance()
 * recomputes the pulse value, which a painter receives at construction and turns into one opacity
 * factor for fill and outline. The painter holds references to the camera and the cells, so both
 * must outlive it.
 */
#include "map/layers/shake_detection_painter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "map/cubic_bezier_easing.h"

namespace varnek {
namespace {

constexpr CubicBezierEasing kEaseInOut{0.42, 0.0, 0.58, 1.0};
constexpr QRgb kAmber = 0xF4B740;
constexpr double kFillOpacity = 0.045;
constexpr double kStrokeOpacity = 0.9;
constexpr double kStrokeWidth = 1.4;

QColor amber(double opacity) {
    QColor color = QColor::fromRgb(kAmber);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace

// A second call while running changes nothing, so the phase is not reset. After a stop the held
// value becomes the new starting point, and the pulse falls from there even if it was rising.
void ShakePulse::start(qint64 nowMs) {
    if (m_running) {
        return;
    }
    m_running = true;
    m_startMs = nowMs;
    m_startValue = m_value;
}

void ShakePulse::stop() {
    m_running = false;
}

void ShakePulse::advance(qint64 nowMs) {
    if (!m_running) {
        return;
    }
    // Position on a triangle wave of period 2: 0..1 falls from 1 to 0, 1..2 rises back.
    const double travelled = static_cast<double>(std::max<qint64>(nowMs - m_startMs, 0)) /
                             static_cast<double>(kPeriodMs);
    // From a start value of 1, 975 ms give 1.5 periods and position 1.5, so the value is 0.5 on
    // its way up.
    const double position = std::fmod(1.0 - m_startValue + travelled, 2.0);
    m_value = position < 1.0 ? 1.0 - position : position - 1.0;
}

ShakeDetectionPainter::ShakeDetectionPainter(const MapCamera& camera,
                                             const QList<ShakeGridCell>& cells, double pulse)
    : m_camera(camera), m_cells(cells), m_pulse(pulse) {}

double ShakeDetectionPainter::level(double pulse) {
    return 0.3 + 0.7 * kEaseInOut.at(std::clamp(pulse, 0.0, 1.0));
}

QRectF ShakeDetectionPainter::rectFor(const ShakeGridCell& cell) const {
    return QRectF(m_camera.latLngToScreen({cell.north, cell.west}),
                  m_camera.latLngToScreen({cell.south, cell.east}));
}

void ShakeDetectionPainter::paint(QPainter& painter, const QSizeF& size) const {
    const double k = level(m_pulse);
    const QColor fill = amber(kFillOpacity * k);
    QPen stroke(amber(kStrokeOpacity * k), kStrokeWidth);
    stroke.setJoinStyle(Qt::MiterJoin);
    const QRectF visible =
        QRectF(QPointF(0, 0), size).adjusted(-kMarginPx, -kMarginPx, kMarginPx, kMarginPx);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(stroke);
    painter.setBrush(fill);
    for (const ShakeGridCell& cell : m_cells) {
        const QRectF rect = rectFor(cell);
        // The negated tests also drop cells whose width or height is NaN.
        if (!(rect.width() > 0) || !(rect.height() > 0) || !rect.intersects(visible)) {
            continue;
        }
        painter.drawRect(rect);
    }
}

}  // namespace varnek
