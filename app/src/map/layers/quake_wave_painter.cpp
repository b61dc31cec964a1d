/*
 * Draws the wave fronts of the ring events at one fixed instant and computes a key for that same
 * picture. Both paths take their radii from quake_layers::waveRadiusMeters with the same instant
 * and core and hand them to the same brush, which keeps key and picture in step; a change to one
 * has to be made in the other.
 */
#include "map/layers/quake_wave_painter.h"

#include <QPainter>
#include <QPen>

#include <array>

#include "map/kit/render/key_mix.h"
#include "map/layers/quake_layers.h"
#include "models/earthquake_event.h"

namespace varnek {
namespace {

// Built once and used in this order: the faint 12 px stroke goes down first, then the solid 3 px
// line over it. On a radius of 10 px they cover 4 to 16 px and 8.5 to 11.5 px from the centre.
const std::array<QPen, 2>& assumedPens() {
    static const std::array<QPen, 2> pens = [] {
        QColor faint(0xFF, 0xA5, 0x00);
        faint.setAlphaF(0.18f);
        return std::array<QPen, 2>{QPen(faint, 12.0), QPen(QColor(0xFF, 0xA5, 0x00), 3.0)};
    }();
    return pens;
}

}  // namespace

// Camera and events are kept by reference, so both must outlive the painter.
QuakeWavePainter::QuakeWavePainter(const MapCamera& camera,
                                   const QList<EarthquakeEvent>& ringEvents, qint64 nowMs,
                                   NativeCore* core)
    : m_camera(camera), m_events(ringEvents), m_nowMs(nowMs), m_core(core), m_brush(camera) {}

void QuakeWavePainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto event = m_events.crbegin(); event != m_events.crend(); ++event) {
        if (event->isPlum()) {
            const QPointF centre = m_camera.latLngToScreen({event->latitude, event->longitude});
            // Keeps the circle hollow whatever brush the painter carried before.
            painter.setBrush(Qt::NoBrush);
            for (const QPen& pen : assumedPens()) {
                painter.setPen(pen);
                painter.drawEllipse(centre, kAssumedCircleRadiusPx, kAssumedCircleRadiusPx);
            }
            continue;
        }
        m_brush.drawRings(painter, size, event->latitude, event->longitude,
                          quake_layers::waveRadiusMeters(*event, m_nowMs, false, m_core),
                          quake_layers::waveRadiusMeters(*event, m_nowMs, true, m_core));
    }
}

quint64 QuakeWavePainter::frameKey(const QSizeF& size) const {
    quint64 key = 0;
    for (const EarthquakeEvent& event : m_events) {
        if (event.isPlum()) {
            continue;  // its circle stands still
        }
        const double pMeters = quake_layers::waveRadiusMeters(event, m_nowMs, false, m_core);
        const double sMeters = quake_layers::waveRadiusMeters(event, m_nowMs, true, m_core);
        key =
            mixKey(key, m_brush.ringsKey(size, event.latitude, event.longitude, pMeters, sMeters));
    }
    return key;
}

}  // namespace varnek
