#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// An earthquake report or early warning published by a plugin.
struct PluginEventData {
    QString id{};
    QString title = QStringLiteral("未命名事件");
    std::optional<QDateTime> time{};  // origin time
    std::optional<QDateTime> reportTime{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    std::optional<double> depth{};  // km
    std::optional<double> magnitude{};
    std::optional<QString> shindo{};  // JMA class text: "0" to "7", "5-", "5+", "6-", "6+"
    std::optional<double> maxEstimatedIntensity{};
    QString place{};  // the epicentre's name
    QString description{};
    std::optional<quint32> color{};  // AARRGGBB
    QString url{};
    bool cancel = false;
    std::optional<QString> finalMessage{};  // non-empty on the final report
    std::optional<qint64> warnRegionCount{};
    bool active = true;
    bool isEew = false;
    QString eewKind{};
    qint64 reportNum = 0;

    // Reads an item object (anything else as an empty one). Fails with TypeError for a
    // "finalMessage" that is no text, and with RangeError for a numeric time beyond the
    // calendar or a "warnRegionCount" or report number that is no 64-bit integer.
    static PluginEventData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginEventData&) const = default;
};

}  // namespace varnek
