#include "map/map_layer_stack.h"

namespace varnek {

std::vector<std::unique_ptr<MapLayerView>> makeMapLayerViews(const MapLayerContext& /*context*/) {
    std::vector<std::unique_ptr<MapLayerView>> views;
    // One line per slot, e.g. views.push_back(std::make_unique<QuakeLayers>(context));
    return views;
}

}  // namespace varnek
