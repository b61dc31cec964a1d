#pragma once

#include "map/kit/layers/map_layer.h"
#include "map/kit/layers/map_slot.h"
#include "map/kit/render/map_tile_cache.h"
#include "map/kit/tiles/tile_image_cache.h"

#include <QColor>
#include <QObject>
#include <QThreadPool>

#include <array>
#include <memory>
#include <optional>

namespace varnek {

using MapLayerList = QList<std::shared_ptr<MapLayer>>;

// The ordered layers of one map and the raster tiles of its cached layers. It
// paints nothing itself (see MapRenderer) and knows no widget.
class MapScene : public QObject {
    Q_OBJECT
public:
    explicit MapScene(QObject* parent = nullptr);

    // Replaces the layers of a slot (bottom to top within the slot); empty clears it.
    void setLayers(MapSlot slot, MapLayerList layers);
    const MapLayerList& layers(MapSlot slot) const;
    // Every layer, bottom to top.
    MapLayerList stack() const;

    QColor background() const { return m_background; }
    void setBackground(const QColor& color);

    bool isAnimating() const;
    // The key of what the moving layers draw under the camera in every visible world copy;
    // none when one of them cannot tell (see MapLayer::frameKey).
    std::optional<quint64> liveFrameKey(const MapCamera& camera) const;
    // Offers the pointer to the layers top-down, in every visible world copy
    // (the eastmost on top); true when a layer kept it.
    bool dispatchPointer(MapPointerEvent::Type type, const QPointF& screen,
                         const MapCamera& camera);
    QString tooltipAt(const MapCamera& camera, const QPointF& screen) const;
    QStringList accessibleLabels() const;

    MapTileCache& tileCache() { return m_tileCache; }
    // Decoded images of the tile layers, in the map's memory next to its raster tiles.
    TileImageCache& tileImages() { return m_tileImages; }
    // The worker that layer views build new layers on, one build at a time,
    // yielding to the UI thread; its thread stays, and so do its caches.
    QThreadPool& layerBuilds() { return m_layerBuilds; }

    // For a live layer whose drawing changed in place, without a new layer.
    void requestRepaint(MapLayer& changed);

Q_SIGNALS:
    void repaintRequested();
    void layersChanged();

private:
    std::array<MapLayerList, kMapSlotCount> m_slots{};
    QColor m_background = Qt::black;
    MapTileCache m_tileCache;
    TileImageCache m_tileImages;
    QThreadPool m_layerBuilds;
};

}  // namespace varnek
