#pragma once

// The activity medals as the gallery shows them: three streak medals of eleven earned (best
// streak 9, current 5) and one administrator award given.

#include <QString>

#include <utility>

#include "state/sources/cloud_achievements.h"

namespace varnek::gallery {

inline CloudAchievementProgress sampleAchievements() {
    const std::pair<const char*, qint64> streakMedals[] = {
        {"first_signal", 1},      {"signal_tracker", 3},    {"week_observer", 7},
        {"station_keeper", 14},   {"wave_sentinel", 30},    {"deep_observer", 60},
        {"network_guardian", 90}, {"coast_warden", 180},    {"annual_sentinel", 365},
        {"plate_pioneer", 730},   {"seismic_legend", 1000},
    };
    CloudAchievementProgress progress{5, 9, {}, {}};
    for (const auto& [id, days] : streakMedals) {
        progress.medals.append({QString::fromLatin1(id), days});
    }
    // 2023-11-20, a month and a half before the gallery's instant.
    progress.manualMedals = {{QStringLiteral("pioneer"), 1'700'438'400'000},
                             {QStringLiteral("feedback_pioneer"), std::nullopt},
                             {QStringLiteral("vulnerability_pioneer"), std::nullopt},
                             {QStringLiteral("community_builder"), std::nullopt},
                             {QStringLiteral("preparedness_partner"), std::nullopt}};
    return progress;
}

}  // namespace varnek::gallery
