#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// A named measurement published by a plugin.
struct PluginMetricData {
    QString id{};
    QString label = QStringLiteral("指标");
    double value = 0.0;
    QString unit{};
    std::optional<double> min{};
    std::optional<double> max{};
    QList<double> history{};         // oldest first
    std::optional<quint32> color{};  // AARRGGBB
    QString description{};

    // Reads a metric object (anything else as an empty one); never fails. Without an "id" the
    // metric gets "metric_" and a drawn number; history values that do not read are dropped.
    static PluginMetricData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginMetricData&) const = default;
};

}  // namespace varnek
