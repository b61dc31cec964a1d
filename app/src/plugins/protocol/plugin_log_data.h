#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

enum class PluginLogLevel { debug, info, warning, error };

// One log line a plugin sends.
struct PluginLogData {
    PluginLogLevel level = PluginLogLevel::info;
    QString message{};

    // "level" is "debug", "warning" (or "warn") or "error", exactly; anything else is info. The
    // text comes from "message", else "text". Never fails.
    static PluginLogData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginLogData&) const = default;
};

}  // namespace varnek
