/*
 * Reads a plugin's rule and tests numbers against its threshold. Reading does not check the words:
 * an unknown comparator is kept as it came, and matches then treats it as ">=".
 */
#include "plugins/protocol/plugin_rule_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginRuleData PluginRuleData::fromJson(const nlohmann::ordered_json& json) {
    namespace fields = plugin_item_fields;
    PluginRuleData rule;
    // Passing the field's own value as the fallback keeps the defaults in the struct.
    rule.target = fields::text(json, {"target"}, rule.target);
    rule.op = fields::text(json, {"op"}, rule.op);
    rule.comparator = fields::text(json, {"comparator", "cmp"}, rule.comparator);
    rule.threshold = fields::real(json, {"threshold", "value"}).value_or(0.0);
    rule.set = fields::text(json, {"set", "text", "color"});
    return rule;
}

bool PluginRuleData::matches(double value) const {
    // Comparisons with not-a-number are false, and "!=" true, as IEEE arithmetic has them.
    if (comparator == u">") {
        return value > threshold;
    }
    if (comparator == u"<") {
        return value < threshold;
    }
    if (comparator == u"<=") {
        return value <= threshold;
    }
    if (comparator == u"==") {
        return value == threshold;
    }
    if (comparator == u"!=") {
        return value != threshold;
    }
    // Reached by ">=" and by any unknown text; with not-a-number it is false.
    return value >= threshold;
}

}  // namespace varnek
