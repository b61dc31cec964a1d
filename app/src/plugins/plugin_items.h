#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// An earthquake report or early warning published by a plugin, as its worker read it.
struct PluginEventData {
    QString id{};
    QString title = QStringLiteral("未命名事件");
    std::optional<QDateTime> time{};  // origin time
    std::optional<QDateTime> reportTime{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    std::optional<double> depth{};  // km
    std::optional<double> magnitude{};
    std::optional<QString> shindo{};  // JMA class text
    std::optional<double> maxEstimatedIntensity{};
    QString place{};
    bool cancel = false;
    std::optional<QString> finalMessage{};  // non-empty on the final report
    std::optional<qint64> warnRegionCount{};
    bool active = true;
    bool isEew = false;
    QString eewKind{};
    qint64 reportNum = 0;
};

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
};

}  // namespace varnek
