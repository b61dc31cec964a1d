#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// An observation station reading published by a plugin.
struct PluginStationData {
    QString id{};
    QString name = QStringLiteral("自定义测站");
    double latitude = 0.0;
    double longitude = 0.0;
    QString kind{};                  // network or source kind
    std::optional<double> pga{};     // gal
    std::optional<double> shindo{};  // instrumental intensity
    std::optional<QDateTime> observedAt{};
    std::optional<quint32> color{};  // AARRGGBB

    // Reads an item object (anything else as an empty one). Fails with RangeError for a numeric
    // time beyond the calendar.
    static PluginStationData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginStationData&) const = default;
};

}  // namespace varnek
