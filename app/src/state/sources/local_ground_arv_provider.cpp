/*
 * Publishes the ground amplification at the home point as an async value. A change of the parsed
 * point, the source policy or the service leads to recompute(), which publishes either the neutral
 * 1.0 or an empty value followed by a fetch. Each run takes a new generation number, and an answer
 * counts only while its number is the latest.
 */
#include "state/sources/local_ground_arv_provider.h"

#include <QPointer>

#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "config/test_run.h"
#include "io/finite_number.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"

namespace varnek {

namespace {

struct HomePoint {
    double latitude;
    double longitude;
    bool operator==(const HomePoint&) const = default;
};

// One coordinate without the other gives no point, which recompute() treats like an unset home.
std::optional<HomePoint> homePoint(const Settings& settings) {
    const std::optional<double> latitude = finiteNumber(settings.localLat);
    const std::optional<double> longitude = finiteNumber(settings.localLon);
    if (!latitude || !longitude) {
        return std::nullopt;
    }
    return HomePoint{*latitude, *longitude};
}

bool groundAllowed(const CloudState& cloud) {
    return cloud.policy.source(QStringLiteral("jshisGround"));
}

// What readers use when there is nothing to amplify with.
std::shared_ptr<const AsyncValue<double>> neutral() {
    static const auto value =
        std::make_shared<const AsyncValue<double>>(AsyncValue<double>{.value = 1.0});
    return value;
}

// Missing, non-finite, zero and negative factors become 1.0: 0.0 gives 1.0, while 1.4 passes
// through.
double usableFactor(const GroundInfo& info) {
    if (!info.arv600 || !std::isfinite(*info.arv600) || *info.arv600 <= 0) {
        return 1.0;
    }
    return *info.arv600;
}

}  // namespace

LocalGroundArv::LocalGroundArv(ProviderScope& scope)
    : Notifier(std::make_shared<const AsyncValue<double>>()), m_scope(scope) {
    if (test_run::isActive()) {
        // A test run sets up no listeners and starts no fetch, so the value stays neutral.
        replaceUntold(neutral());
        return;
    }
    // Only the parsed point counts: other settings change often and must not
    // fetch again.
    scope.listenSelect(settingsProvider, this, homePoint,
                       [this](const std::optional<HomePoint>&) { recompute(); });
    scope.listenSelect(cloudProvider, this, groundAllowed, [this](bool) { recompute(); });
    recompute();
}

LocalGroundArv::~LocalGroundArv() = default;

void LocalGroundArv::recompute() {
    // Raised before the early return, so that clearing the point or pausing the source also
    // outdates a fetch in flight. Otherwise its late answer would replace the neutral value.
    const quint64 generation = ++m_generation;
    const std::optional<HomePoint> point = homePoint(*m_scope.watch(settingsProvider));
    if (!point || !groundAllowed(*m_scope.watch(cloudProvider))) {
        setState(neutral());
        return;
    }
    // The service is made only once there is something to ask it.
    JshisServiceNotifier& services = m_scope.read(jshisProvider);
    // Subscribes once, although recompute() runs many times: a default-constructed connection
    // tests false, a live one true.
    if (!m_serviceWatch) {
        m_serviceWatch = services.listen(this, [this] { recompute(); });
    }
    // Drops the previous factor, so the old point's value is not applied to the new one during the
    // fetch.
    setState(AsyncValue<double>{});
    startUnawaited(QStringLiteral("local ground arv provider: fetch"),
                   fetch(services.service(), point->latitude, point->longitude, generation));
}

QCoro::Task<void> LocalGroundArv::fetch(std::shared_ptr<JshisGroundService> service,
                                        double latitude, double longitude, quint64 generation) {
    // The service is held by value, so it outlives the wait even if the notifier switches to
    // another. Below, alive is tested before m_generation, since that member dies with the
    // notifier.
    const AliveGuard alive(this);
    AsyncValue<double> answer;
    try {
        answer.value = usableFactor(co_await service->fetch(latitude, longitude));
    } catch (const std::exception& failure) {
        answer.error = QString::fromUtf8(failure.what());
    }
    // A newer point, policy or service has taken over meanwhile.
    if (alive && generation == m_generation) {
        setState(std::move(answer));
    }
}

const Provider<JshisServiceNotifier> jshisProvider{
    [](ProviderScope&) -> std::unique_ptr<JshisServiceNotifier> {
        throw std::logic_error("jshisProvider: no J-SHIS service factory was put into the scope");
    }};

const Provider<LocalGroundArv> localGroundArvProvider{
    [](ProviderScope& scope) { return std::make_unique<LocalGroundArv>(scope); }};

}  // namespace varnek
