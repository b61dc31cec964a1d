#pragma once

#include "map/map_layer_view.h"

#include <memory>
#include <vector>

namespace varnek {

// The data layers of the map view's stack, each in its own slot. The base
// geodata and the home marker are the map view's own; a slot whose layer is
// not part of this build stays empty.
std::vector<std::unique_ptr<MapLayerView>> makeMapLayerViews(const MapLayerContext& context);

}  // namespace varnek
