#pragma once

#include <QPainter>

#include <algorithm>

namespace varnek {

// While alive, the painter draws in device pixels. An image drawn under a
// pixel ratio's scale takes the raster engine's per-pixel scaling path even
// at its own size; drawn in device pixels at a whole pixel it is a plain
// blended copy of rows, several times faster.
class DevicePixels {
public:
    explicit DevicePixels(QPainter& painter)
        // The painter's device pixels per logical pixel, whatever drew it there.
        : m_painter(painter), m_ratio(std::max(1.0, painter.deviceTransform().m11())) {
        m_painter.save();
        m_painter.scale(1.0 / m_ratio, 1.0 / m_ratio);
    }
    ~DevicePixels() { m_painter.restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

    double ratio() const { return m_ratio; }

private:
    QPainter& m_painter;
    const double m_ratio;
};

}  // namespace varnek
