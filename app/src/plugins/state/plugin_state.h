#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "plugins/protocol/plugin_log_data.h"

namespace varnek {

// The run condition of one plugin.
enum class PluginHealth {
    disabled,  // switched off, or no state yet
    starting,  // the user has just switched it on
    ok,        // the last delivery was applied
    error,     // the last poll, connection, process or manifest check failed
    idle,      // on according to the store, and nothing has run since the store was read
};

// The run state of one plugin; the default is the state of a plugin that has none.
struct PluginState {
    QString id{};
    bool enabled = false;
    PluginHealth health = PluginHealth::disabled;
    std::optional<QDateTime> lastUpdate{};  // local time the last delivery was applied
    std::optional<QString> lastError{};     // cleared by a successful delivery and by switching
    QString message{};                      // one-line status shown with the plugin
    qint64 payloadBytes = 0;                // size of the last delivery
    qint64 fetchCount = 0;                  // deliveries applied so far, kept across runs
    qint64 errorCount = 0;                  // failures so far, kept across runs
    QList<PluginLogData> logs{};            // recent log lines, oldest first

    struct Changes {
        std::optional<bool> enabled{};
        std::optional<PluginHealth> health{};
        std::optional<QDateTime> lastUpdate{};
        std::optional<QString> lastError{};
        std::optional<QString> message{};
        std::optional<qint64> payloadBytes{};
        std::optional<qint64> fetchCount{};
        std::optional<qint64> errorCount{};
        std::optional<QList<PluginLogData>> logs{};
        bool clearError = false;  // empties lastError, even one given in the same call
    };
    // The id never changes.
    PluginState copyWith(const Changes& changes) const;

    // The stored part: "enabled", "lastUpdate", "lastError", "fetchCount", "errorCount".
    nlohmann::ordered_json toJson() const;
    // Reads a stored state; anything reads (a value that is no object as an empty one), and a
    // member of the wrong type as missing. Enabled only for JSON true, then idle, else disabled.
    static PluginState fromJson(const QString& id, const nlohmann::ordered_json& json);

    bool operator==(const PluginState&) const = default;
};

}  // namespace varnek
