#include "plugins/protocol/plugin_station_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginStationData PluginStationData::fromJson(const nlohmann::ordered_json& json) {
    using namespace plugin_item_fields;
    PluginStationData station;
    station.id = text(json, {"code", "id"});
    station.name = text(json, {"name"}, station.name);
    station.latitude = real(json, {"latitude", "lat"}).value_or(0.0);
    station.longitude = real(json, {"longitude", "lon", "lng"}).value_or(0.0);
    station.kind = text(json, {"kind"});
    station.pga = real(json, {"pga"});
    station.shindo = real(json, {"shindo", "intensity"});
    station.observedAt = time(json, {"observedAt", "time"});
    station.color = colour(json, {"color"});
    return station;
}

}  // namespace varnek
