/*
 * Fills one scene slot for a view, puts off rebuilds while the map is hidden and empties the slot
 * on destruction.
 */
#include "map/map_layer_view.h"

#include <utility>

namespace varnek {

MapLayerView::MapLayerView(const MapLayerContext& context, MapSlot slot)
    : m_context(context), m_slot(slot) {}

// What it drew goes with it.
MapLayerView::~MapLayerView() {
    m_context.scene.setLayers(m_slot, {});
}

void MapLayerView::publish(MapLayerList layers) {
    m_published = true;
    m_context.scene.setLayers(m_slot, std::move(layers));
}

void MapLayerView::setShown(bool shown) {
    m_shown = shown;
    // The flag is cleared as it is read, so several changes while hidden lead to one build.
    if (shown && std::exchange(m_rebuildWhenShown, false)) {
        rebuild();
    }
}

void MapLayerView::rebuild() {
    if (m_shown || !m_published) {
        buildLayers();
        return;
    }
    m_rebuildWhenShown = true;
}

}  // namespace varnek
