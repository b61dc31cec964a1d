#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

#include "models/tsunami_alert.h"

namespace varnek {

// What the drill panel shows: the manual drill, its repeat interval, the
// replay and the drill tsunami alerts.
struct TrainingState {
    struct Changes {
        std::optional<bool> cancelled{};
        std::optional<double> depth{};
        std::optional<double> latitude{};
        std::optional<double> longitude{};
        std::optional<int> loopSeconds{};
        std::optional<double> magnitude{};
        std::optional<qint64> reportNum{};
        std::optional<double> scenarioElapsedS{};
        std::optional<QString> scenarioName{};
        std::optional<int> scenarioTotal{};
        std::optional<QList<TsunamiAlert>> tsunamiAlerts{};
    };

    bool active = false;
    QString eventId{};
    qint64 reportNum = 0;  // the last injected report
    QString place{};
    double magnitude = 0.0;
    double depth = 0.0;  // km
    double latitude = 0.0;
    double longitude = 0.0;
    bool plum = false;  // injected as an assumed-hypocentre warning
    bool cancelled = false;
    int loopSeconds = 0;  // 0..600; 0 means no repeat
    QList<TsunamiAlert> tsunamiAlerts{};
    QString scenarioName{};  // empty when no replay runs
    int scenarioTotal = 0;
    double scenarioElapsedS = 0.0;  // offset of the last injected replay report

    bool scenarioActive() const { return !scenarioName.isEmpty(); }
    bool tsunamiDrill() const { return !tsunamiAlerts.isEmpty(); }

    // active, eventId, place and plum are always copied.
    TrainingState copyWith(const Changes& changes) const;
};

// One report of a replay, issued offsetS seconds after the origin.
struct TrainingReport {
    double offsetS = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    double depth = 0.0;  // km
    double magnitude = 0.0;
};

namespace training {

inline constexpr int kMaxLoopSeconds = 600;
inline constexpr QStringView kDefaultPlace = u"演练震源";
inline constexpr QStringView kLocalEventId = u"TEST_local";
inline constexpr QStringView kScenarioEventId = u"TEST_311";
inline constexpr QStringView kScenarioPlace = u"311专项：三陆冲";
inline constexpr QStringView kScenarioName = u"311 东北地方太平洋冲地震";

// The early warnings of the 2011 off-Sanriku earthquake, in issue order.
inline constexpr std::array<TrainingReport, 15> kTohoku311Reports{{
    {5.4, 38.2, 142.7, 10.0, 4.3},
    {6.5, 38.2, 142.7, 10.0, 5.9},
    {7.5, 38.2, 142.7, 10.0, 6.8},
    {8.6, 38.2, 142.7, 10.0, 7.2},
    {9.6, 38.2, 142.7, 10.0, 6.3},
    {10.7, 38.2, 142.7, 10.0, 6.6},
    {11.0, 38.2, 142.7, 10.0, 6.6},
    {15.9, 38.1, 142.9, 10.0, 7.2},
    {22.2, 38.1, 142.9, 10.0, 7.6},
    {30.0, 38.1, 142.9, 10.0, 7.7},
    {45.0, 38.1, 142.9, 10.0, 7.7},
    {65.1, 38.1, 142.9, 10.0, 7.9},
    {85.0, 38.1, 142.9, 10.0, 8.0},
    {105.0, 38.1, 142.9, 10.0, 8.1},
    {116.8, 38.1, 142.9, 10.0, 8.1},
}};

// The drill alert for the given regions, issued at issueTime (UTC ISO-8601).
TsunamiAlert tsunamiDrillAlert(const QStringList& regions, const QString& issueTime);
// A drill copy of a sample bulletin, issued at issueTime.
TsunamiAlert jmaXmlTsunamiDrillAlert(const TsunamiAlert& sample, const QString& issueTime);

}  // namespace training
}  // namespace varnek
