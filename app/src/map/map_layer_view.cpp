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
    m_context.scene.setLayers(m_slot, std::move(layers));
}

}  // namespace varnek
