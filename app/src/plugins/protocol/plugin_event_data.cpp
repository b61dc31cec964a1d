#include "plugins/protocol/plugin_event_data.h"

#include <nlohmann/json.hpp>

#include "io/json_members.h"
#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginEventData PluginEventData::fromJson(const nlohmann::ordered_json& json) {
    using namespace plugin_item_fields;
    PluginEventData event;
    event.id = text(json, {"id", "eventId", "EventID"});
    event.title = text(json, {"title", "name", "hypoCenter"}, event.title);
    event.time = plugin_item_fields::time(json, {"time", "originTime", "timestamp"});
    event.reportTime = plugin_item_fields::time(json, {"reportTime", "reportAt"});
    event.latitude = real(json, {"latitude", "lat"});
    event.longitude = real(json, {"longitude", "lon", "lng"});
    event.depth = real(json, {"depth", "depthKm"});
    event.magnitude = real(json, {"magnitude", "mag"});
    event.shindo = optionalText(json, {"shindo"});
    event.maxEstimatedIntensity = real(json, {"maxEstimatedIntensity", "maxIntensity"});
    event.place = text(json, {"place", "hypoCenter"});
    event.description = text(json, {"description", "body"});
    event.color = colour(json, {"color"});
    event.url = text(json, {"url", "link"});
    event.cancel = isTrue(json, "cancel") || isTrue(json, "cancelled");
    event.finalMessage = json_members::optionalText(json, "finalMessage");
    event.warnRegionCount = integer(json, {"warnRegionCount"});
    event.active = !isFalse(json, "active");
    event.isEew = isTrue(json, "isEew");
    event.eewKind = text(json, {"eewKind", "kind"});
    event.reportNum = integer(json, {"reportNum", "report", "ReportNum"}).value_or(0);
    return event;
}

}  // namespace varnek
