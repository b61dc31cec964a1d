#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

#include <optional>

#include "map/kit/projection/map_camera.h"

class QPainter;

namespace varnek {

// Paints one event's P and S fronts as glowing rings under one camera: a
// tinted band just inside the S front, then the S rings, then the P rings on
// top. Each front's glow, halo and core (and the S band) are laid into one
// radial gradient and filled once, over only the part of the ring that meets
// the canvas: a frame of several warnings stays cheap even when their rings
// are far larger than the screen.
class WaveRingBrush {
public:
    // The ring colours; legends elsewhere that stand for the rings use them too.
    static constexpr QRgb kPRingColor = 0x8DE9FF;
    static constexpr QRgb kSRingColor = 0xFF7048;
    // Dash lengths of the dashed rings; the gap is always 8 px.
    static constexpr double kSDashPx = 12.0;
    static constexpr double kPDashPx = 8.0;
    static constexpr double kDashGapPx = 8.0;
    static constexpr int kMaxDashesPerContour = 720;
    // Rings that lie wholly further than this outside the canvas are skipped.
    static constexpr double kCullMarginPx = 64.0;

    struct Radii {
        double horizontal = 0.0;
        double vertical = 0.0;
    };

    explicit WaveRingBrush(const MapCamera& camera);

    // Draws nothing when both rings lie wholly off the canvas. The radii are snapped to a
    // quarter device pixel: fine enough that a front grows without visible steps, coarse
    // enough that a slow one keeps its pixels for several frames.
    void drawRings(QPainter& painter, const QSizeF& size, double latitude, double longitude,
                   double pMeters, double sMeters, bool dashed = false) const;
    // What drawRings draws with these arguments, as a key: equal keys draw equal pixels.
    quint64 ringsKey(const QSizeF& size, double latitude, double longitude, double pMeters,
                     double sMeters) const;

    // The ring radii in px of a front of `meters` around the projected centre:
    // an ellipse on a Web Mercator map.
    Radii radiiPx(const QPointF& centre, double latitude, double longitude, double meters) const;

    // The dashed outline of the oval inscribed in rect: dashes of `dash` px and
    // 8 px gaps, stretched so that no contour gets more than 720 dashes.
    static QPainterPath dashedOvalPath(const QRectF& rect, double dash);

private:
    struct Placement {
        QPointF centre;
        Radii p;
        Radii s;
    };
    // Where drawRings puts the fronts; none when it draws nothing.
    std::optional<Placement> place(const QSizeF& size, double latitude, double longitude,
                                   double pMeters, double sMeters) const;
    Radii snapped(const Radii& radii) const;
    // px per degree of longitude and of latitude at the centre.
    QPointF pxPerDegree(const QPointF& centre, double latitude, double longitude) const;
    static Radii radiiFor(const QPointF& pxPerDegree, double latitude, double meters);

    MapCamera m_camera;
};

}  // namespace varnek
