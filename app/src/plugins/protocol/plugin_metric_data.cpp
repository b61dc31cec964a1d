/*
 * Reads one metric object through the shared field readers, and its history element by element.
 */
#include "plugins/protocol/plugin_metric_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginMetricData PluginMetricData::fromJson(const nlohmann::ordered_json& json) {
    namespace fields = plugin_item_fields;
    PluginMetricData metric;
    metric.id = fields::idOf(json, "metric_");
    metric.label = fields::text(json, {"label", "name"}, metric.label);
    // A value that is missing or does not read becomes 0.0, while the limits stay empty, so a
    // limit of 0 differs from none.
    metric.value = fields::real(json, {"value"}).value_or(0.0);
    metric.unit = fields::text(json, {"unit"});
    metric.min = fields::real(json, {"min"});
    metric.max = fields::real(json, {"max"});
    if (const PluginJson& history = plugin_protocol::member(json, "history"); history.is_array()) {
        for (const PluginJson& entry : history) {
            // The test is on the optional, not the number, so a 0 is kept. Dropped entries leave
            // no gap: [1, null, 3] gives two values.
            if (const std::optional<double> value = plugin_protocol::asDouble(entry)) {
                metric.history.append(*value);
            }
        }
    }
    metric.color = fields::colour(json, {"color"});
    metric.description = fields::text(json, {"description"});
    return metric;
}

}  // namespace varnek
