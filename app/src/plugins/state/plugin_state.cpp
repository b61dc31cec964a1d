#include "plugins/state/plugin_state.h"

#include <nlohmann/json.hpp>

#include "clock/iso_time.h"
#include "io/format_error.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

// Local time with milliseconds and no zone, as the store has always held it.
QString localTimeText(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A counter as a number or numeric text, rounded; 0 when missing or unreadable (one beyond
// 64 bits too: a bad counter never costs the other plugins their state).
qint64 counter(const PluginJson& json, const char* key) {
    try {
        return plugin_protocol::asInt(plugin_protocol::member(json, key)).value_or(0);
    } catch (const RangeError&) {
        return 0;
    }
}

}  // namespace

PluginState PluginState::copyWith(const Changes& changes) const {
    PluginState copy = *this;
    copy.enabled = changes.enabled.value_or(enabled);
    copy.health = changes.health.value_or(health);
    if (changes.lastUpdate) {
        copy.lastUpdate = changes.lastUpdate;
    }
    if (changes.clearError) {
        copy.lastError.reset();
    } else if (changes.lastError) {
        copy.lastError = changes.lastError;
    }
    copy.message = changes.message.value_or(message);
    copy.payloadBytes = changes.payloadBytes.value_or(payloadBytes);
    copy.fetchCount = changes.fetchCount.value_or(fetchCount);
    copy.errorCount = changes.errorCount.value_or(errorCount);
    if (changes.logs) {
        copy.logs = *changes.logs;
    }
    return copy;
}

nlohmann::ordered_json PluginState::toJson() const {
    PluginJson json = PluginJson::object();
    json["enabled"] = enabled;
    json["lastUpdate"] =
        lastUpdate ? PluginJson(localTimeText(*lastUpdate).toStdString()) : nullptr;
    json["lastError"] = lastError ? PluginJson(lastError->toStdString()) : nullptr;
    json["fetchCount"] = fetchCount;
    json["errorCount"] = errorCount;
    return json;
}

PluginState PluginState::fromJson(const QString& id, const nlohmann::ordered_json& json) {
    using plugin_protocol::member;
    PluginState state;
    state.id = id;
    if (!json.is_object()) {
        return state;
    }
    const PluginJson& enabled = member(json, "enabled");
    state.enabled = enabled.is_boolean() && enabled.get<bool>();
    state.health = state.enabled ? PluginHealth::idle : PluginHealth::disabled;
    if (const PluginJson& at = member(json, "lastUpdate"); at.is_string()) {
        if (const std::optional<qint64> ms = iso_time::parse(QString::fromStdString(at))) {
            state.lastUpdate = QDateTime::fromMSecsSinceEpoch(*ms);
        }
    }
    // Any other type reads as none: it must not make the whole store unreadable.
    if (const PluginJson& error = member(json, "lastError"); error.is_string()) {
        state.lastError = QString::fromStdString(error.get<std::string>());
    }
    state.fetchCount = counter(json, "fetchCount");
    state.errorCount = counter(json, "errorCount");
    return state;
}

}  // namespace varnek
