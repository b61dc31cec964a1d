/*
 * Builds a station reading from a plugin's item object, accepting several key spellings for some
 * of the fields.
 */
#include "plugins/protocol/plugin_station_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginStationData PluginStationData::fromJson(const nlohmann::ordered_json& json) {
    namespace fields = plugin_item_fields;
    PluginStationData station;
    station.id = fields::text(json, {"code", "id"});
    station.name = fields::text(json, {"name"}, station.name);
    // Coordinates fall back to 0.0, while the measurements, time and colour below stay empty, so
    // only those can tell absent from zero.
    station.latitude = fields::real(json, {"latitude", "lat"}).value_or(0.0);
    station.longitude = fields::real(json, {"longitude", "lon", "lng"}).value_or(0.0);
    station.kind = fields::text(json, {"kind"});
    station.pga = fields::real(json, {"pga"});
    station.shindo = fields::real(json, {"shindo", "intensity"});
    station.observedAt = fields::time(json, {"observedAt", "time"});
    station.color = fields::colour(json, {"color"});
    return station;
}

}  // namespace varnek
