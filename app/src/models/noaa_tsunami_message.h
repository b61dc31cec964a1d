#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

#include "io/enum_names.h"

namespace varnek {

// The two US tsunami warning centres.
enum class NoaaCenter { ntwc, ptwc };
enum class NoaaLevel { warning, advisory, watch, threat, information, cancelled };
enum class NoaaStatus { actual, exercise, test, unknown };

template <>
struct EnumNames<NoaaCenter> {
    static constexpr QStringView kType = u"NoaaCenter";
    static constexpr std::array<QStringView, 2> kNames{u"ntwc", u"ptwc"};
};
template <>
struct EnumNames<NoaaLevel> {
    static constexpr QStringView kType = u"NoaaLevel";
    static constexpr std::array<QStringView, 6> kNames{u"warning", u"advisory",    u"watch",
                                                       u"threat",  u"information", u"cancelled"};
};
template <>
struct EnumNames<NoaaStatus> {
    static constexpr QStringView kType = u"NoaaStatus";
    static constexpr std::array<QStringView, 4> kNames{u"actual", u"exercise", u"test", u"unknown"};
};

// The centre's WMO originator code ("PAAQ", "PHEB"), stable in event keys.
QStringView code(NoaaCenter center);
// The centre's short name ("NTWC", "PTWC"), shown in alert sources.
QStringView label(NoaaCenter center);
// Warnings, advisories, watches and threats; not information or cancellations.
bool isAlert(NoaaLevel level);

// A coastal alert segment.
struct NoaaSegment {
    NoaaLevel level = NoaaLevel::information;
    qint64 id = 0;
    QStringList zones{};  // zone codes
    QString startName{};
    QString endName{};

    // "start → end", or the one name when there is only one.
    QString breakpointText() const;
};

// A forecast or observation site.
struct NoaaSite {
    QString name{};
    QString region{};
    std::optional<double> lat{};
    std::optional<double> lon{};
    std::optional<QDateTime> eta{};
    QString etaText{};
    std::optional<double> observedMaxFeet{};
    std::optional<QDateTime> observedAt{};
    std::optional<double> predictedMaxFeet{};
    bool isDart = false;  // a deep-ocean gauge
    qint64 segmentId = 0;
};

// One NOAA tsunami message.
struct NoaaTsunamiMessage {
    NoaaCenter center = NoaaCenter::ptwc;
    QString product{};
    QString eventId{};
    qint64 bulletin = 0;
    QDateTime issuedAt{};  // UTC
    NoaaLevel level = NoaaLevel::information;
    bool cancelled = false;
    std::optional<double> magnitude{};
    QString magnitudeType{};
    std::optional<double> lat{};
    std::optional<double> lon{};
    QString location{};
    QList<NoaaSegment> segments{};
    QList<NoaaSite> forecastSites{};
    QList<NoaaSite> observations{};
    QStringList countries{};
    QString headline{};
    QString text{};
    QString bulletinUrl{};
    bool noThreat = false;

    // "<centre code>-<event id>".
    QString eventKey() const;
};

}  // namespace varnek
