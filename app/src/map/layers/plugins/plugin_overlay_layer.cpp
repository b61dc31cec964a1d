/*
 * Lays out the shapes plugins draw on the map and publishes them as layers. A change of the
 * snapshot's overlays leads to buildLayers(), which hands a copy of the list to m_build; its task
 * runs layersOf(), and the finished layers come back through the callback given in the
 * constructor. layersOf() and its helpers work on their arguments and the shared picture cache,
 * never on the view, which lets them run away from it. Markers and text boxes carry a cached
 * picture instead of painting themselves on each draw.
 */
#include "map/layers/plugins/plugin_overlay_layer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/layers/plugins/plugin_overlay_picture.h"
#include "state/plugin_providers.h"
#include "theme/app_font.h"

namespace varnek {

namespace plugin_overlay_layer {

namespace {

// 51 of 255, a fifth opaque, so the map shows through a fill the plugin did not choose.
constexpr int kDerivedFillAlpha = 0x33;
constexpr double kMarkerBorderWidth = 1.0;
constexpr double kMarkerBorderOpacity = 0.7;
constexpr int kMarkerLabelPx = 9;
// Room kept between a marker's label and its rim.
constexpr double kMarkerLabelInset = 2.0;
constexpr int kTextPx = 11;
constexpr double kTextPaddingX = 8.0;
constexpr double kTextBoxRadius = 6.0;
constexpr double kTextBackgroundOpacity = 0.54;

LatLng latLngOf(const PluginPoint& point) {
    return LatLng{point.lat, point.lon};
}

QList<LatLng> latLngsOf(const QList<PluginPoint>& points) {
    QList<LatLng> result;
    result.reserve(points.size());
    std::transform(points.cbegin(), points.cend(), std::back_inserter(result), latLngOf);
    return result;
}

QFont overlayFont(int pixelSize, bool bold) {
    QFont font = withAppFont(QGuiApplication::font());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Draws in the logical units of box. The save and restore matter because the label moves and
// scales the painter, which would otherwise shift whatever is drawn next.
void paintMarkerDot(QPainter& painter, const QRectF& box, const PluginOverlayLook& look) {
    const QString& label = look.text;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = Qt::white;
    border.setAlphaF(kMarkerBorderOpacity);
    painter.setPen(QPen(border, kMarkerBorderWidth));
    painter.setBrush(look.color);
    // The pen is centred on the ellipse's edge; moving the edge in by half its width keeps the rim
    // inside the box.
    const double half = kMarkerBorderWidth / 2.0;
    painter.drawEllipse(box.adjusted(half, half, -half, -half));
    if (!label.isEmpty()) {
        const QFont font = overlayFont(kMarkerLabelPx, true);
        const QFontMetricsF metrics(font);
        // With a radius of 1 the box is 2 wide and the inset would leave -2, so the room is held
        // at 1 and the scale stays positive.
        const QSizeF text(metrics.horizontalAdvance(label), metrics.height());
        // A long label shrinks to the circle; a short one keeps its size.
        const double room = std::max(1.0, box.width() - 2.0 * kMarkerLabelInset);
        // With a radius of 8 the box is 16 and the room 12: a label 18 wide and 11 high gets
        // min(1, 12/18, 12/11), about 0.67.
        const double scale = std::min(
            {1.0, room / std::max(text.width(), 1.0), room / std::max(text.height(), 1.0)});
        // The move comes before the scaling, so the centre itself is not scaled and the text
        // rectangle can lie around the origin.
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(
            QRectF(-text.width() / 2.0, -text.height() / 2.0, text.width(), text.height()),
            Qt::AlignCenter, label);
    }
    painter.restore();
}

// The background is always translucent black; the overlay's colour goes to the text. In the 160
// wide box the padding leaves 144 for the text, and a longer one ends in an ellipsis.
void paintTextBox(QPainter& painter, const QRectF& box, const PluginOverlayLook& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor background = Qt::black;
    background.setAlphaF(kTextBackgroundOpacity);
    painter.setBrush(background);
    painter.drawRoundedRect(box, kTextBoxRadius, kTextBoxRadius);
    const QFont font = overlayFont(kTextPx, false);
    const QRectF inner = box.adjusted(kTextPaddingX, 0.0, -kTextPaddingX, 0.0);
    painter.setFont(font);
    painter.setPen(look.color);
    painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(look.text, Qt::ElideRight, inner.width()));
    painter.restore();
}

// The paint of a marker of this look: its picture copied into the box.
std::function<void(QPainter&, const QRectF&)> pictureOf(const PluginOverlayLook& look,
                                                        PluginOverlayPicture::Painter paint) {
    // The cache finds pictures by look alone, so equal looks must come with the same painter; here
    // each kind is tied to one. The shared pointer captured below keeps the picture alive after
    // the cache drops it.
    std::shared_ptr<const PluginOverlayPicture> picture =
        PluginOverlayPictures::pictureFor(look, paint);
    return [picture = std::move(picture)](QPainter& painter, const QRectF& box) {
        picture->draw(painter, box);
    };
}

// Needs at least one point, which layersOf() checks before the call. The radius is in the marker's
// logical units, so the box is twice as wide and high.
MapMarker markerOf(const PluginOverlayData& overlay) {
    const double diameter = 2.0 * overlay.radius;
    const QSizeF size(diameter, diameter);
    return MapMarker{
        .point = latLngOf(overlay.points.first()),
        .size = size,
        .paint =
            pictureOf({PluginOverlayLook::Kind::marker, size, strokeOf(overlay), overlay.label},
                      paintMarkerDot),
        .tooltip = overlay.tooltip.isEmpty() ? overlay.label : overlay.tooltip,
        .label = overlay.label,
        .onTap = {},
    };
}

// Needs at least one point as well. The tooltip stands in for a missing label and is shown as the
// text, so the marker gets no tooltip of its own.
MapMarker textBoxOf(const PluginOverlayData& overlay) {
    const QString text = overlay.label.isEmpty() ? overlay.tooltip : overlay.label;
    return MapMarker{
        .point = latLngOf(overlay.points.first()),
        .size = QSizeF(kTextBoxWidth, kTextBoxHeight),
        .paint = pictureOf({PluginOverlayLook::Kind::text, QSizeF(kTextBoxWidth, kTextBoxHeight),
                            strokeOf(overlay), text},
                           paintTextBox),
        .tooltip = {},
        .label = text,
        .onTap = {},
    };
}

}  // namespace

QColor strokeOf(const PluginOverlayData& overlay) {
    // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb would ignore:
    // 0x80FF0000 is a half transparent red.
    return QColor::fromRgba(static_cast<QRgb>(overlay.color));
}

// A fill given by the plugin is used with its own alpha, even 0. A derived one replaces the alpha
// of the stroke instead of multiplying it: 0x80FF0000 becomes 0x33FF0000.
QColor fillOf(const PluginOverlayData& overlay) {
    if (overlay.fillColor) {
        return QColor::fromRgba(static_cast<QRgb>(*overlay.fillColor));
    }
    QColor fill = strokeOf(overlay);
    fill.setAlpha(kDerivedFillAlpha);
    return fill;
}

MapLayerList layersOf(const QList<SourcedItem<PluginOverlayData>>& overlays) {
    QList<MapPolygon> polygons;
    QList<MapPolyline> polylines;
    QList<MapCircle> circles;
    QList<MapMarker> markers;
    // Thousands of shapes: each list grown once.
    const auto countOf = [&overlays](std::initializer_list<PluginOverlayShape> shapes) {
        return std::count_if(overlays.cbegin(), overlays.cend(), [&shapes](const auto& sourced) {
            return std::find(shapes.begin(), shapes.end(), sourced.item.shape) != shapes.end();
        });
    };
    polygons.reserve(countOf({PluginOverlayShape::polygon}));
    polylines.reserve(countOf({PluginOverlayShape::polyline}));
    circles.reserve(countOf({PluginOverlayShape::circle}));
    markers.reserve(countOf({PluginOverlayShape::marker, PluginOverlayShape::text}));
    for (const SourcedItem<PluginOverlayData>& sourced : overlays) {
        const PluginOverlayData& overlay = sourced.item;
        const qsizetype count = overlay.points.size();
        switch (overlay.shape) {
            case PluginOverlayShape::polygon:
                // These checks on count also guard the first() calls on the points, which must not
                // run on an empty list.
                if (count >= 3) {
                    polygons.append(MapPolygon{
                        .points = latLngsOf(overlay.points),
                        .color = fillOf(overlay),
                        .borderColor = strokeOf(overlay),
                        .borderStrokeWidth = overlay.strokeWidth,
                    });
                }
                break;
            case PluginOverlayShape::polyline:
                if (count >= 2) {
                    polylines.append(MapPolyline{
                        .points = latLngsOf(overlay.points),
                        .color = strokeOf(overlay),
                        .strokeWidth = overlay.strokeWidth,
                    });
                }
                break;
            case PluginOverlayShape::circle:
                if (count >= 1) {
                    circles.append(MapCircle{
                        .point = latLngOf(overlay.points.first()),
                        .radius = overlay.radius,
                        .color = fillOf(overlay),
                        .borderColor = strokeOf(overlay),
                        .borderStrokeWidth = overlay.strokeWidth,
                    });
                }
                break;
            case PluginOverlayShape::marker:
                if (count >= 1) {
                    markers.append(markerOf(overlay));
                }
                break;
            case PluginOverlayShape::text:
                if (count >= 1) {
                    markers.append(textBoxOf(overlay));
                }
                break;
        }
    }
    // The order of these blocks is the stacking order, bottom first. If every overlay was skipped
    // the list stays empty, and publishing it clears what was drawn before.
    MapLayerList layers;
    if (!polygons.isEmpty()) {
        layers.append(std::make_shared<PolygonLayer>(std::move(polygons)));
    }
    if (!polylines.isEmpty()) {
        layers.append(std::make_shared<PolylineLayer>(std::move(polylines)));
    }
    if (!circles.isEmpty()) {
        layers.append(std::make_shared<CircleLayer>(std::move(circles)));
    }
    if (!markers.isEmpty()) {
        layers.append(std::make_shared<MarkerLayer>(std::move(markers)));
    }
    return layers;
}

}  // namespace plugin_overlay_layer

// m_build has to exist before rebuild() is called, as buildLayers() uses it. Its callback
// publishes first and signals second, so whoever reacts to readyChanged finds the new layers in
// place.
PluginOverlayLayer::PluginOverlayLayer(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::PluginOverlay),
      m_build(context.scene.layerBuilds(), [this](MapLayerList layers) {
          publish(std::move(layers));
          Q_EMIT readyChanged();
      }) {
    // Selects the overlays alone, so other changes in the snapshot do not start a layout.
    context.scope.listenSelect(
        pluginSnapshotProvider, this,
        [](const PluginSnapshot& snapshot) { return snapshot.overlays; },
        [this](const auto&) { rebuild(); });
    rebuild();
}

void PluginOverlayLayer::buildLayers() {
    // QList shares its data, so this copy is cheap and stays unchanged when the provider moves on
    // to a newer snapshot.
    QList<SourcedItem<PluginOverlayData>> overlays =
        context().scope.watch(pluginSnapshotProvider)->overlays;
    if (overlays.isEmpty()) {
        // Nothing to lay out: gone at once, and no older build lands afterwards.
        m_build.cancel();
        publish({});
    } else {
        // The task owns its list and captures no pointer to the view. Nothing is published here:
        // the former layers stay until the callback delivers the new ones.
        m_build.request(
            [overlays = std::move(overlays)] { return plugin_overlay_layer::layersOf(overlays); });
    }
    // Sent on both paths, because a request can make the view busy and a cancel can end that;
    // isReady() reads the state from m_build.
    Q_EMIT readyChanged();
}

}  // namespace varnek
