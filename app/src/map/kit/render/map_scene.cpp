/*
 * Keeps the layers of a map in slots and answers questions put to the whole stack. Painting order
 * is slot order, then order within the slot; pointer and tooltip lookups walk the joined stack
 * backwards, so the topmost layer answers first. A change of layers, background or drawing, and a
 * tile finished by the cache, all lead to repaintRequested.
 */
#include "map/kit/render/map_scene.h"

#include "async/worker_pool.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/key_mix.h"

#include <algorithm>

namespace varnek {

MapScene::MapScene(QObject* parent) : QObject(parent) {
    m_layerBuilds.setMaxThreadCount(1);
    worker::keepThreads(m_layerBuilds);
    connect(&m_tileCache, &MapTileCache::tileReady, this, &MapScene::repaintRequested);
}

void MapScene::setLayers(MapSlot slot, MapLayerList layers) {
    // The enum's value is the array index, so it must lie below kMapSlotCount.
    m_slots[static_cast<size_t>(slot)] = std::move(layers);
    Q_EMIT layersChanged();
    Q_EMIT repaintRequested();
}

const MapLayerList& MapScene::layers(MapSlot slot) const {
    return m_slots[static_cast<size_t>(slot)];
}

MapLayerList MapScene::stack() const {
    MapLayerList all;
    for (const MapLayerList& slot : m_slots) {
        all.append(slot);
    }
    return all;
}

void MapScene::setBackground(const QColor& color) {
    m_background = color;
    Q_EMIT repaintRequested();
}

bool MapScene::isAnimating() const {
    return std::ranges::any_of(m_slots, [](const MapLayerList& slot) {
        return std::ranges::any_of(slot, [](const auto& layer) { return layer->isAnimating(); });
    });
}

// Folds in each animating layer's content version, then its frame key for each visible world copy:
// two such layers over two copies give six mixes. Still layers are skipped, so with nothing
// animating the key is 0, not the empty result.
std::optional<quint64> MapScene::liveFrameKey(const MapCamera& camera) const {
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    quint64 key = 0;
    for (const MapLayerList& slot : m_slots) {
        for (const auto& layer : slot) {
            if (!layer->isAnimating()) {
                continue;
            }
            key = mixKey(key, layer->contentVersion());
            for (int k : shifts) {
                const std::optional<quint64> drawing =
                    layer->frameKey(world_wrap::cameraForWorldCopy(camera, k));
                if (!drawing) {
                    // A key that left one layer out could match although that layer had moved.
                    return std::nullopt;
                }
                key = mixKey(key, *drawing);
            }
        }
    }
    return key;
}

bool MapScene::dispatchPointer(MapPointerEvent::Type type, const QPointF& screen,
                               const MapCamera& camera) {
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    QList<MapCamera> copies;
    for (auto k = shifts.rbegin(); k != shifts.rend(); ++k) {
        copies.append(world_wrap::cameraForWorldCopy(camera, *k));
    }
    // A copy: a layer's handler may replace the slots while it runs.
    const MapLayerList all = stack();
    // A layer gets the event in all copies before the one below it is asked, each time with the
    // position in that copy's coordinates.
    for (auto layer = all.rbegin(); layer != all.rend(); ++layer) {
        for (const MapCamera& copy : copies) {
            if ((*layer)->handlePointer({type, screen, copy.screenToLatLng(screen)}, copy)) {
                return true;
            }
        }
    }
    return false;
}

QString MapScene::tooltipAt(const MapCamera& camera, const QPointF& screen) const {
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    const MapLayerList all = stack();
    for (auto layer = all.rbegin(); layer != all.rend(); ++layer) {
        for (int k : shifts) {
            QString tip = (*layer)->tooltipAt(world_wrap::cameraForWorldCopy(camera, k), screen);
            if (!tip.isEmpty()) {
                return tip;
            }
        }
    }
    return {};
}

QStringList MapScene::accessibleLabels() const {
    QStringList labels;
    for (const MapLayerList& slot : m_slots) {
        for (const auto& layer : slot) {
            labels.append(layer->accessibleLabels());
        }
    }
    return labels;
}

void MapScene::requestRepaint(MapLayer& changed) {
    // Comes before the signal, because a directly connected slot runs inside the emit and must
    // find the change already noted.
    changed.drawingChanged();
    Q_EMIT repaintRequested();
}

}  // namespace varnek
