#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

struct StreakMedal {
    QString id;
    qint64 days = 0;  // the streak length that earns it

    friend bool operator==(const StreakMedal&, const StreakMedal&) = default;
};

struct ManualMedal {
    QString id;
    std::optional<qint64> awardedAt;  // epoch ms; none while not awarded

    friend bool operator==(const ManualMedal&, const ManualMedal&) = default;
};

// The service's answer to an activity report.
struct CloudAchievementProgress {
    qint64 streak = 0;
    qint64 bestStreak = 0;
    QList<StreakMedal> medals;
    QList<ManualMedal> manualMedals;

    // Fails with a format error when a member is missing or mistyped.
    static CloudAchievementProgress fromJson(const nlohmann::json& answer);

    // How many streak medals the best streak has earned.
    qint64 level() const;
    // The first streak medal, in the service's order, that the best streak has not earned.
    std::optional<StreakMedal> nextMedal() const;
    // The last streak medal, in the service's order, that the best streak has earned.
    std::optional<StreakMedal> currentMedal() const;

    friend bool operator==(const CloudAchievementProgress&,
                           const CloudAchievementProgress&) = default;
};

}  // namespace varnek
