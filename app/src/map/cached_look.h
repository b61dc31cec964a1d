#pragma once

#include <QPixmap>
#include <QSize>

#include <functional>
#include <map>

class QPainter;
class QWidget;

namespace varnek {

// A control's look rasterised once per state at the control's size and pixel
// ratio. A translucent control over the map is painted again with every map
// frame under it, as the window composes them; a copy of its raster then
// costs that frame far less than its antialiased card and glyph.
class CachedLook {
public:
    using Paint = std::function<void(QPainter&)>;

    // Copies the raster of the state into the widget's painter, made with paint
    // first if the state has none yet at the widget's size and ratio.
    void draw(QPainter& painter, const QWidget& widget, int state, const Paint& paint);
    // Forgets every raster: the look changed in a way the state does not name.
    void clear() { m_rasters.clear(); }

    // Rasters made by every cached look of the process (UI thread only).
    static int rendersSoFar();

private:
    QSize m_size;
    double m_ratio = 0.0;
    std::map<int, QPixmap> m_rasters;
};

}  // namespace varnek
