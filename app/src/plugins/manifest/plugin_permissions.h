#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// What a plugin is allowed to do. By default nothing.
struct PluginPermissions {
    QStringList hosts{};   // host names, or "*." and a domain, for URL transports
    bool process = false;  // may run a child process
    bool alerts = false;   // its events and stations count as alerting items
    bool sound = false;    // the sounds it sends are taken
    bool overlay = false;  // its map overlays are published

    // "hosts" as the text forms of an array's elements; each flag only for the JSON value true.
    // Anything but an object reads as the default. Never fails.
    static PluginPermissions fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Whether an entry of hosts allows the host: an entry, trimmed and in lower case, equal to
    // the host in lower case, or "*." and a domain D that allows every host ending in "." and D
    // (not D itself). No other pattern exists; an empty list allows nothing.
    bool allowsHost(const QString& host) const;

    bool operator==(const PluginPermissions&) const = default;
};

}  // namespace varnek
