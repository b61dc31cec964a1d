/*
 * Paints a control by copying a pixmap kept for its state, and calls the paint function only when
 * that state has no pixmap at the widget's current size and pixel ratio.
 */
#include "map/cached_look.h"

#include <QPainter>
#include <QWidget>

namespace varnek {
namespace {

int g_renders = 0;

}  // namespace

void CachedLook::draw(QPainter& painter, const QWidget& widget, int state, const Paint& paint) {
    const double ratio = widget.devicePixelRatioF();
    if (widget.size() != m_size || ratio != m_ratio) {
        // The kept rasters of all states have the old pixel size, so all of them go, not just the
        // requested one.
        m_rasters.clear();
        m_size = widget.size();
        m_ratio = ratio;
    }
    auto [at, made] = m_rasters.try_emplace(state);
    QPixmap& raster = at->second;
    if (made) {
        raster = QPixmap(m_size * ratio);
        raster.setDevicePixelRatio(ratio);
        raster.fill(Qt::transparent);
        QPainter look(&raster);
        paint(look);
        ++g_renders;
    }
    painter.drawPixmap(0, 0, raster);
}

int CachedLook::rendersSoFar() {
    return g_renders;
}

}  // namespace varnek
