#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace varnek {

// One forecast area of a tsunami bulletin.
struct TsunamiAreaInfo {
    QString name{};
    QString kind{};     // for example "津波警報"
    QString section{};  // "Forecast", "Estimation" or "Information"
    // A JMA grade ("大津波警報", "津波警報", "津波注意報", "津波予報" or "") or, from
    // NOAA messages, "NoaaWarning" ... "NoaaCancelled"; absent when the source
    // gives none (readers then derive it from kind).
    std::optional<QString> grade{};
    QString arrivalTime{};
    QString arrivalCondition{};
    std::optional<double> maxHeight{};  // metres
    QString maxHeightText{};
    QString maxHeightCondition{};
    QString maxHeightUnit{};

    friend bool operator==(const TsunamiAreaInfo&, const TsunamiAreaInfo&) = default;
};

// One tide station or offshore gauge of a tsunami bulletin.
struct TsunamiStationInfo {
    QString name{};
    QString code{};
    QString areaName{};
    QString areaCode{};
    QString sensor{};
    QString arrivalTime{};
    QString arrivalCondition{};
    QString firstWave{};
    std::optional<double> maxHeight{};  // metres
    QString maxHeightText{};
    QString maxHeightCondition{};
    QString maxHeightTime{};
    QString maxHeightUnit{};
    std::optional<double> currentHeight{};  // metres
    QString currentHeightText{};
    QString currentCondition{};
    QString revised{};
    bool offshore = false;

    friend bool operator==(const TsunamiStationInfo&, const TsunamiStationInfo&) = default;
};

// One tsunami bulletin of any agency.
struct TsunamiAlert {
    QString eventId{};  // "" when the source gives none
    QString headline{};
    QStringList regions{};  // regions under warning or advisory
    // Compared as text within one source's series, so each builder writes one
    // fixed-width form. JMA XML writes Japan wall time without a zone
    // ("2011-03-11 14:49:00"); readers take a zone-less time as Japan time.
    QString issueTime{};
    bool cancelled = false;
    QString source{};  // "JMA XML", "NMEFC", "NOAA <centre>" or the feed's source name
    QString level{};  // "大津波警報", "津波警報", "津波注意報", "津波予報", an NMEFC colour ...
    bool drill = false;
    QString kind{};
    QString infoType{};
    QString headlineText{};
    qint64 serial = 0;  // 0 or less: the source gave none
    QList<TsunamiAreaInfo> areas{};
    QList<TsunamiStationInfo> stations{};
    QStringList comments{};
    QString magnitude{};
    QString hypocenter{};
    QString editorialOffice{};
    std::optional<QDateTime> reportedAt{};  // UTC

    // Not cancelled, and a warning or advisory in the level or headline.
    bool hasWarning() const;
    bool isJmaXml() const;

    friend bool operator==(const TsunamiAlert&, const TsunamiAlert&) = default;
};

namespace tsunami_alert {

// The JMA grade named by a kind text ("津波警報 2" is "津波警報"); "" for
// cancellations, slight-rise forecasts and anything else.
QString tsunamiGradeFromKind(const QString& kind);

}  // namespace tsunami_alert
}  // namespace varnek
