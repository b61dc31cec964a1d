/*
 * Posts the user's activity to the account service and publishes the progress it answers. A call
 * to refresh passes the account, policy, network and interval checks before it sends anything. A
 * generation number, raised on each change of user, ties an answer to the user it was asked for.
 */
#include "state/sources/cloud_achievements.h"

#include <QPointer>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "io/json/json_members.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"

namespace varnek {

namespace jm = json_members;

CloudAchievements::CloudAchievements(ProviderScope& scope)
    : Notifier(std::make_shared<const CloudAchievementsState>()),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()) {
    scope.listenSelect(cloudAccountProvider, this, &signedInUserName,
                       [this](const std::optional<QString>&) { onUserChanged(); });
}

CloudAchievements::~CloudAchievements() = default;

// Raising the generation makes a report under way drop its answer, and lets the new user report
// without waiting for it or for the old interval.
void CloudAchievements::onUserChanged() {
    ++m_generation;
    m_nextRefreshAtMs.reset();
    setState(CloudAchievementsState{});
}

QCoro::Task<void> CloudAchievements::refresh(bool force) {
    if (!m_scope.watch(cloudAccountProvider)->has_value()) {
        co_return;
    }
    const CloudState& cloud = *m_scope.watch(cloudProvider);
    if (cloud.restricted || cloud.policy.minimumBuild > CloudApi::kBuildNumber ||
        !cloud.policy.allows(QStringLiteral("account")) ||
        !cloud.policy.allows(QStringLiteral("achievements"))) {
        co_return;
    }
    if (!cloud.online) {
        // Being offline shows as an error only while there is nothing else to show.
        if (!state()->data && !state()->error) {
            setState(CloudAchievementsState{std::nullopt, QStringLiteral("network")});
        }
        co_return;
    }
    if (m_inFlightGeneration == m_generation) {
        co_return;
    }
    if (!force && m_nextRefreshAtMs && *m_nextRefreshAtMs > m_clock.nowMs()) {
        co_return;
    }
    const qint64 generation = m_generation;
    m_inFlightGeneration = generation;
    // The notifier may be destroyed during the await, so its members are touched afterwards only
    // if this still holds.
    const AliveGuard alive(this);
    std::optional<QString> failure;
    try {
        // Arguments of an awaited call are named: GCC 12 may destroy a temporary twice there.
        const QString path = QStringLiteral("activity");
        AccountCall call{.method = "POST", .body = std::nullopt};
        const nlohmann::json answer =
            co_await m_scope.read(cloudAccountProvider).authorized(path, std::move(call));
        if (alive && m_generation == generation) {
            CloudAchievementProgress progress = CloudAchievementProgress::fromJson(answer);
            // Both parts of the answer are read before anything is stored, so a malformed one
            // changes neither. The wait is clamped: 300'000 becomes 240'000 and -5 becomes 0. A
            // failure sets no new wait.
            const qint64 after = std::clamp<qint64>(jm::requireInteger(answer, "refreshAfterMs"), 0,
                                                    kMaxRefreshAfterMs);
            m_nextRefreshAtMs = m_clock.nowMs() + after;
            setState(CloudAchievementsState{std::move(progress), std::nullopt});
        }
    } catch (const CloudError& error) {
        failure = error.error;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive) {
        co_return;
    }
    // A failure never replaces data that an earlier report brought.
    if (failure && m_generation == generation && !state()->data) {
        setState(CloudAchievementsState{std::nullopt, failure});
    }
    // After a change of user the mark may belong to a newer report, which must keep it.
    if (m_inFlightGeneration == generation) {
        m_inFlightGeneration.reset();
    }
}

const Provider<CloudAchievements> cloudAchievementsProvider{
    [](ProviderScope& scope) { return std::make_unique<CloudAchievements>(scope); }};

}  // namespace varnek
