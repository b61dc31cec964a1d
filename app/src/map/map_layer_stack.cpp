/*
 * Creates the map's data layer views in a fixed order and hands each the same context. No slot is
 * passed, so each view settles its own when constructed. The context holds references, and a view
 * clears its slot in the scene when destroyed, so the scene must outlive the returned list.
 */
#include "map/map_layer_stack.h"

#include "map/layers/bulletins/jma_gis_warning_layers.h"
#include "map/layers/bulletins/jma_observed_station_layers.h"
#include "map/layers/bulletins/jma_xml_geophysical_layers.h"
#include "map/layers/bulletins/noaa_tsunami_layers.h"
#include "map/layers/cities/city_layers.h"
#include "map/layers/hypo_layers.h"
#include "map/layers/intensity/admin_intensity_layers.h"
#include "map/layers/intensity/cenc_latest_layers.h"
#include "map/layers/plugins/plugin_overlay_layer.h"
#include "map/layers/quake_layers.h"
#include "map/layers/shake_detection_layers.h"
#include "map/layers/stations/station_label_layers.h"
#include "map/layers/stations/station_layers.h"
#include "map/layers/tsunami/tsunami_layers.h"
#include "map/layers/tsunami/tsunami_observation_layers.h"
#include "map/layers/tsunami/tsunami_offshore_layers.h"

namespace varnek {

// MapLayerView passes no parent to QObject, which leaves the returned pointers as the sole owners;
// a view also given a parent would be deleted twice if that parent went first.
std::vector<std::unique_ptr<MapLayerView>> makeMapLayerViews(const MapLayerContext& context) {
    std::vector<std::unique_ptr<MapLayerView>> views;
    views.push_back(std::make_unique<AdminIntensityLayers>(context));
    // Separate from CencLatestMarkers further down, so that other views can stand between the two
    // in the list.
    views.push_back(std::make_unique<CencLatestContours>(context));
    views.push_back(std::make_unique<JmaGisWarningLayers>(context));
    views.push_back(std::make_unique<TsunamiLayers>(context));
    views.push_back(std::make_unique<NoaaTsunamiLayers>(context));
    views.push_back(std::make_unique<OffshoreObservationLayers>(context));
    views.push_back(std::make_unique<CityLayers>(context));
    views.push_back(std::make_unique<StationLayers>(context));
    views.push_back(std::make_unique<JmaObservedStationLayers>(context));
    views.push_back(std::make_unique<JmaXmlGeophysicalLayers>(context));
    views.push_back(std::make_unique<CencLatestMarkers>(context));
    views.push_back(std::make_unique<HypoLayers>(context));
    views.push_back(std::make_unique<TsunamiObservationLayers>(context));
    views.push_back(std::make_unique<QuakeLayers>(context));
    views.push_back(std::make_unique<ShakeDetectionLayers>(context));
    // Apart from StationLayers for the same reason.
    views.push_back(std::make_unique<StationLabelLayers>(context));
    // Last: the plugins draw over everything of ours.
    views.push_back(std::make_unique<PluginOverlayLayer>(context));
    return views;
}

}  // namespace varnek
