#include "map/map_layer_stack.h"

#include "map/layers/cities/city_layers.h"
#include "map/layers/hypo_layers.h"
#include "map/layers/intensity/admin_intensity_layers.h"
#include "map/layers/intensity/cenc_latest_layers.h"
#include "map/layers/quake_layers.h"
#include "map/layers/shake_detection_layers.h"
#include "map/layers/stations/station_label_layers.h"
#include "map/layers/stations/station_layers.h"

namespace varnek {

std::vector<std::unique_ptr<MapLayerView>> makeMapLayerViews(const MapLayerContext& context) {
    std::vector<std::unique_ptr<MapLayerView>> views;
    views.push_back(std::make_unique<AdminIntensityLayers>(context));
    views.push_back(std::make_unique<CencLatestContours>(context));
    views.push_back(std::make_unique<CityLayers>(context));
    views.push_back(std::make_unique<StationLayers>(context));
    views.push_back(std::make_unique<CencLatestMarkers>(context));
    views.push_back(std::make_unique<HypoLayers>(context));
    views.push_back(std::make_unique<QuakeLayers>(context));
    views.push_back(std::make_unique<ShakeDetectionLayers>(context));
    views.push_back(std::make_unique<StationLabelLayers>(context));
    return views;
}

}  // namespace varnek
