/*
 * Reads one earthquake item from JSON, field by field, through the shared field readers. Many
 * fields accept several spellings of their key, tried in the order written.
 */
#include "plugins/protocol/plugin_event_data.h"

#include <nlohmann/json.hpp>

#include "io/json/json_members.h"
#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginEventData PluginEventData::fromJson(const nlohmann::ordered_json& json) {
    namespace fields = plugin_item_fields;
    PluginEventData event;
    // No id is drawn here, unlike for cards and metrics: an event without any of these keys has an
    // empty one.
    event.id = fields::text(json, {"id", "eventId", "EventID"});
    // "hypoCenter" can fill two fields: alone in an item, it gives both the title and the place.
    event.title = fields::text(json, {"title", "name", "hypoCenter"}, event.title);
    event.time = fields::time(json, {"time", "originTime", "timestamp"});
    event.reportTime = fields::time(json, {"reportTime", "reportAt"});
    event.latitude = fields::real(json, {"latitude", "lat"});
    event.longitude = fields::real(json, {"longitude", "lon", "lng"});
    event.depth = fields::real(json, {"depth", "depthKm"});
    event.magnitude = fields::real(json, {"magnitude", "mag"});
    event.shindo = fields::optionalText(json, {"shindo"});
    event.maxEstimatedIntensity = fields::real(json, {"maxEstimatedIntensity", "maxIntensity"});
    event.place = fields::text(json, {"place", "hypoCenter"});
    event.description = fields::text(json, {"description", "body"});
    event.color = fields::colour(json, {"color"});
    event.url = fields::text(json, {"url", "link"});
    // Either key is enough, so {"cancel": false, "cancelled": true} counts as cancelled.
    event.cancel = fields::isTrue(json, "cancel") || fields::isTrue(json, "cancelled");
    event.finalMessage = json_members::optionalText(json, "finalMessage");
    event.warnRegionCount = fields::integer(json, {"warnRegionCount"});
    // Only the JSON value false switches an event off; an absent member, null or the text "false"
    // leaves it active.
    event.active = !fields::isFalse(json, "active");
    event.isEew = fields::isTrue(json, "isEew");
    event.eewKind = fields::text(json, {"eewKind", "kind"});
    event.reportNum = fields::integer(json, {"reportNum", "report", "ReportNum"}).value_or(0);
    return event;
}

}  // namespace varnek
