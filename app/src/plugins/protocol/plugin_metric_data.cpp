#include "plugins/protocol/plugin_metric_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginMetricData PluginMetricData::fromJson(const nlohmann::ordered_json& json) {
    using namespace plugin_item_fields;
    PluginMetricData metric;
    metric.id = idOf(json, "metric_");
    metric.label = text(json, {"label", "name"}, metric.label);
    metric.value = real(json, {"value"}).value_or(0.0);
    metric.unit = text(json, {"unit"});
    metric.min = real(json, {"min"});
    metric.max = real(json, {"max"});
    if (const Json& history = plugin_protocol::member(json, "history"); history.is_array()) {
        for (const Json& entry : history) {
            if (const std::optional<double> value = plugin_protocol::asDouble(entry)) {
                metric.history.append(*value);
            }
        }
    }
    metric.color = colour(json, {"color"});
    metric.description = text(json, {"description"});
    return metric;
}

}  // namespace varnek
