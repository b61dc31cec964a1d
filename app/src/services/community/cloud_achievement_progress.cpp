#include "services/community/cloud_achievement_progress.h"

#include <nlohmann/json.hpp>

#include "io/json_members.h"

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

}  // namespace varnek
