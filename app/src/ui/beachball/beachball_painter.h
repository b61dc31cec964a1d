#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <optional>

#include "products/beachball_tensor.h"

class QPainter;
class QPainterPath;

namespace varnek {

// Draws a focal mechanism: the lower focal hemisphere in equal-area projection, the directions
// of compressional first motion (the tensor's radiation value positive) shaded, the outline
// and, optionally, the P and T axes. A tensor with a component that is not a finite number has no
// geometry and is drawn as no tensor.
class BeachballPainter {
public:
    static constexpr QRgb kInk = 0xFF14181F;

    // Axis points are in unit-disc coordinates: x east, y south, the rim at radius 1.
    BeachballPainter(std::optional<BeachballTensor> tensor, int resolution, bool showAxes,
                     std::optional<QPointF> pAxis, std::optional<QPointF> tAxis);

    // The grid resolution for a ball drawn size wide: 0.78 of it, rounded, within 44..168.
    static int resolutionFor(qreal size);

    const std::optional<BeachballTensor>& tensor() const { return m_tensor; }
    int resolution() const { return m_resolution; }
    bool showAxes() const { return m_showAxes; }
    const std::optional<QPointF>& pAxis() const { return m_pAxis; }
    const std::optional<QPointF>& tAxis() const { return m_tAxis; }

    void paint(QPainter& painter, const QSizeF& size) const;
    // Whether this painter draws anything different from old.
    bool shouldRepaint(const BeachballPainter& old) const;

private:
    static QPainterPath compressionPath(const BeachballTensor& tensor, int resolution);
    // Adds the part of the triangle where the interpolated value is below zero.
    static void clipAndAdd(QPainterPath& path, const std::array<QPointF, 3>& corners,
                           const std::array<double, 3>& values);
    static void drawAxis(QPainter& painter, QPointF centre, const std::optional<QPointF>& axis,
                         const QString& label, bool isP, qreal radius);

    std::optional<BeachballTensor> m_tensor;
    int m_resolution;
    bool m_showAxes;
    std::optional<QPointF> m_pAxis;
    std::optional<QPointF> m_tAxis;
};

}  // namespace varnek
