#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "reactive/provider_scope.h"
#include "services/community/cloud_achievement_progress.h"

namespace varnek {

class Clock;

// Loading until the first answer for the signed-in user; then the last answer,
// or the failure while no answer came.
struct CloudAchievementsState {
    std::optional<CloudAchievementProgress> data;
    std::optional<QString> error;  // what failed, while there is no data

    friend bool operator==(const CloudAchievementsState&, const CloudAchievementsState&) = default;
};

// Reports the signed-in user's activity to the service, at most as often as the
// service allows, and keeps its answer. Failures stay in the value; callers
// never see them.
class CloudAchievements : public Notifier<CloudAchievementsState> {
public:
    static constexpr qint64 kMaxRefreshAfterMs = 240'000;

    explicit CloudAchievements(ProviderScope& scope);
    ~CloudAchievements() override;

    // Reports now when signed in, the service is usable for it and, unless
    // forced, the service's interval has passed; one report per user at a time.
    QCoro::Task<void> refresh(bool force = false);

private:
    void onUserChanged();

    ProviderScope& m_scope;
    Clock& m_clock;
    qint64 m_generation = 0;
    std::optional<qint64> m_inFlightGeneration;
    std::optional<qint64> m_nextRefreshAtMs;
};

extern const Provider<CloudAchievements> cloudAchievementsProvider;

}  // namespace varnek
