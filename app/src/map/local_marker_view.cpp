/*
 * Publishes a single marker for the stored point, or an empty layer list when there is none. The
 * paint closure keeps the two colours read when the marker was built, so a later palette change
 * shows once a different point is set.
 */
#include "map/local_marker_view.h"

#include "map/kit/layers/marker_layer.h"
#include "theme/material_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <memory>

namespace varnek {

LocalMarkerView::LocalMarkerView(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::LocalMarker) {}

void LocalMarkerView::setPoint(const std::optional<LatLng>& point) {
    // m_point starts out empty, so a first call with no point returns here without publishing.
    if (point == m_point) {
        return;
    }
    m_point = point;
    if (!point) {
        publish({});
        return;
    }
    // The theme in force when the marker is made: surface fill, primary ink.
    const QPalette palette = QGuiApplication::palette();
    const QColor surface = palette.color(QPalette::Base);
    const QColor primary = palette.color(QPalette::Highlight);
    MapMarker marker{
        .point = *point,
        .size = QSizeF(kSize, kSize),
        .paint =
            [surface, primary](QPainter& painter, const QRectF& box) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setBrush(surface);
                painter.setPen(QPen(primary, 2.0));
                // Half of the 2 px pen falls outside the path, so the 1 px inset keeps the ring
                // within the box.
                painter.drawEllipse(box.adjusted(1.0, 1.0, -1.0, -1.0));
                painter.restore();
                material_icons::paint(painter, box, QStringLiteral("home"), 15, primary);
            },
        .tooltip = {},
        .label = QStringLiteral("所在地"),
        .onTap = {},
    };
    publish({std::make_shared<MarkerLayer>(QList<MapMarker>{marker})});
}

}  // namespace varnek
