#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// A rule a plugin sets on its own items: it tests a metric's value or an event's magnitude
// against a threshold, and keeps, colours or derives from what passes.
struct PluginRuleData {
    QString target = QStringLiteral("metrics");  // "metrics" or "events"; others do nothing
    QString op = QStringLiteral("keep");         // "keep", "color" or "derive"
    QString comparator = QStringLiteral(">=");
    double threshold = 0.0;
    QString set{};  // the colour of "color", the card title of "derive"

    // Reads a rule object (anything else as an empty one); never fails.
    static PluginRuleData fromJson(const nlohmann::ordered_json& json);

    // The value against the threshold by the comparator: ">", "<", "<=", "==", "!=", and ">=" for
    // every other text. Where either is not a number only "!=" holds.
    bool matches(double value) const;

    bool operator==(const PluginRuleData&) const = default;
};

}  // namespace varnek
