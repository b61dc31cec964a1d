/*
 * Parses the service's answer into streaks and medals and works out the medal standing from them.
 * The lists keep the order received, and the three queries compare each medal's days with
 * bestStreak, not with the current streak, so a broken streak loses no medal.
 */
#include "services/community/cloud_achievement_progress.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "io/json/json_members.h"

namespace varnek {

namespace jm = json_members;

CloudAchievementProgress CloudAchievementProgress::fromJson(const nlohmann::json& answer) {
    CloudAchievementProgress progress;
    progress.streak = jm::requireInteger(answer, "streak");
    progress.bestStreak = jm::requireInteger(answer, "bestStreak");
    for (const nlohmann::json& medal : jm::requireArray(answer, "medals")) {
        jm::requireObject(medal, "medal");
        progress.medals.append({jm::requireText(medal, "id"), jm::requireInteger(medal, "days")});
    }
    for (const nlohmann::json& medal : jm::requireArray(answer, "manualMedals")) {
        jm::requireObject(medal, "manual medal");
        progress.manualMedals.append(
            {jm::requireText(medal, "id"), jm::optionalInteger(medal, "awardedAt")});
    }
    return progress;
}

// Counts over the whole list, so order does not matter: with medals of 3, 7 and 30 days and a
// bestStreak of 7, the level is 2.
qint64 CloudAchievementProgress::level() const {
    return std::count_if(medals.cbegin(), medals.cend(),
                         [this](const StreakMedal& medal) { return medal.days <= bestStreak; });
}

std::optional<StreakMedal> CloudAchievementProgress::nextMedal() const {
    const auto next =
        std::find_if(medals.cbegin(), medals.cend(),
                     [this](const StreakMedal& medal) { return medal.days > bestStreak; });
    // Empty both when every medal is earned and when the service sent none.
    return next == medals.cend() ? std::nullopt : std::optional(*next);
}

std::optional<StreakMedal> CloudAchievementProgress::currentMedal() const {
    // Searches from the back, so with medals of 3, 7 and 30 days and a bestStreak of 10 it stops
    // at 7.
    const auto earned =
        std::find_if(medals.crbegin(), medals.crend(),
                     [this](const StreakMedal& medal) { return medal.days <= bestStreak; });
    return earned == medals.crend() ? std::nullopt : std::optional(*earned);
}

}  // namespace varnek
