/*
 * Builds the tsunami bulletins that the view tests feed to the panel and its cards. The warning
 * and the observation report share an event id, and the report has the later issue time and
 * serial, so a list holding both reads as one event developing. Tests copy a bulletin and change
 * single fields to reach a special case.
 */
#pragma once

#include <QList>
#include <QString>

#include "models/tsunami_alert.h"

// Bulletins the tsunami view tests share.
namespace varnek::tsunami_fixtures {

// Sets the numeric height and leaves the height text empty, so views have to format the number
// themselves. A null height stands for a station without a measurement.
inline TsunamiStationInfo station(const QString& name, std::optional<double> metres) {
    TsunamiStationInfo info;
    info.name = name;
    info.maxHeight = metres;
    info.maxHeightUnit = QStringLiteral("m");
    return info;
}

// A JMA warning whose forecast areas fill the table.
inline TsunamiAlert jmaWarning() {
    TsunamiAlert alert;
    alert.eventId = QStringLiteral("20240101161010");
    alert.source = QStringLiteral("JMA XML");
    alert.headline = QStringLiteral("大津波警報・津波警報を発表しました");
    alert.headlineText = QStringLiteral("東日本大震災クラスの津波が来襲します。");
    alert.level = QStringLiteral("津波警報");
    alert.issueTime = QStringLiteral("2024-01-01T07:20:00.000Z");
    alert.serial = 1;
    // Two regions at Warning, one at Watch and one at Forecast. Tests count these per grade, so a
    // change here changes the chips they expect.
    alert.regions = {QStringLiteral("岩手県·Warning"), QStringLiteral("宮城県·Warning"),
                     QStringLiteral("青森県太平洋沿岸·Watch"),
                     QStringLiteral("北海道太平洋沿岸東部·Forecast")};
    // One area gives an arrival time and the other an arrival condition, which covers both forms
    // of the time column.
    alert.areas = {
        TsunamiAreaInfo{.name = QStringLiteral("岩手県"),
                        .kind = QStringLiteral("津波警報"),
                        .section = QStringLiteral("Forecast"),
                        .grade = QStringLiteral("津波警報"),
                        .arrivalTime = QStringLiteral("2024-01-01T16:30:00+09:00"),
                        .maxHeightText = QStringLiteral("3m")},
        TsunamiAreaInfo{.name = QStringLiteral("青森県太平洋沿岸"),
                        .kind = QStringLiteral("津波注意報"),
                        .section = QStringLiteral("Forecast"),
                        .grade = QStringLiteral("津波注意報"),
                        .arrivalCondition = QStringLiteral("第1波到達"),
                        .maxHeightText = QStringLiteral("1m")},
    };
    return alert;
}

// A JMA observation report of the same event: stations and no graded region.
inline TsunamiAlert jmaObservation(qsizetype stationCount) {
    TsunamiAlert alert;
    alert.eventId = QStringLiteral("20240101161010");
    alert.source = QStringLiteral("JMA XML");
    alert.headline = QStringLiteral("津波観測に関する情報");
    alert.headlineText = QStringLiteral("津波を観測しています。");
    alert.issueTime = QStringLiteral("2024-01-01T07:40:00.000Z");
    alert.serial = 2;
    alert.comments = {QStringLiteral("海岸から離れてください。")};
    // With 13 stations, index 5 gives 25 % 13 + 1 = 13, so Station 6 has 1.3 m. Heights are
    // distinct as long as the count is not a multiple of 5; with 5 stations all would be 0.1 m. A
    // count of zero skips the loop and so the modulo.
    for (qsizetype i = 0; i < stationCount; ++i) {
        // Heights 0.1 .. 1.3 m out of order, so sorting shows.
        const double metres = static_cast<double>((i * 5) % stationCount + 1) / 10.0;
        alert.stations.append(station(QStringLiteral("Station %1").arg(i + 1), metres));
    }
    return alert;
}

}  // namespace varnek::tsunami_fixtures
