#include "state/sources/cenc_providers.h"

#include <algorithm>
#include <limits>

#include "models/earthquake_event.h"
#include "services/unavailable/unavailable_catalog.h"
#include "state/clock_provider.h"
#include "state/sources/earthquake_provider.h"

namespace varnek {

namespace {

// A timer interval must fit in an int; a later expiry re-arms on the way.
constexpr qint64 kMaxTimerIntervalMs = std::numeric_limits<int>::max();

bool cencAllowed(const CloudState& cloud) {
    return cloud.policy.allows(QStringLiteral("earthquakes")) &&
           cloud.policy.allows(QStringLiteral("cencIntensity")) &&
           cloud.policy.source(QStringLiteral("cencList"));
}

std::shared_ptr<const std::optional<CencProduct>> noProduct() {
    static const auto none = std::make_shared<const std::optional<CencProduct>>();
    return none;
}

void disconnectAll(std::vector<QMetaObject::Connection>& connections) {
    for (const QMetaObject::Connection& connection : connections) {
        QObject::disconnect(connection);
    }
    connections.clear();
}

}  // namespace

LatestCencReport::LatestCencReport(ProviderScope& scope, Clock& clock)
    : ListenedNotifier(noProduct()),
      m_scope(scope),
      m_clock(clock),
      m_expiryTimer(clock.createTimer()) {
    m_expiryTimer->setSingleShot(true);
    connect(m_expiryTimer.get(), &ClockTimer::timeout, this, [this] { armExpiry(); });
}

LatestCencReport::~LatestCencReport() = default;

void LatestCencReport::startListening() {
    // A change of the policy switch or of the service starts over, as a
    // rebuilt provider would.
    m_policyWatch = m_scope.listenSelect(cloudProvider, this, cencAllowed, [this](bool) {
        clearValue();
        subscribe();
    });
    subscribe();
}

void LatestCencReport::stopListening() {
    disconnect(m_policyWatch);
    disconnect(m_serviceWatch);
    m_serviceWatch = {};
    m_expiryTimer->stop();
    m_stream.reset();
}

void LatestCencReport::subscribe() {
    m_expiryTimer->stop();
    m_stream.reset();
    if (!cencAllowed(*m_scope.watch(cloudProvider))) {
        return;
    }
    // The service is made only once the policy allows it.
    auto& services = m_scope.read(cencServiceProvider);
    if (!m_serviceWatch) {
        m_serviceWatch = services.listen(this, [this] {
            clearValue();
            subscribe();
        });
    }
    m_stream = services.service()->watchLatest();
    connect(m_stream.get(), &CencLatestStream::received, this,
            [this](const CencLatest& latest) { receive(latest); });
}

void LatestCencReport::receive(const CencLatest& latest) {
    m_expiryTimer->stop();
    if (!latest.item) {
        clearValue();
        return;
    }
    // A stream opened again after a drop hands over the product it already gave: the value,
    // and every map drawn from it, stays as it is, with the new expiry.
    if (*state() != latest.item) {
        setState(std::make_shared<const std::optional<CencProduct>>(latest.item));
    }
    m_expiresAt = latest.expiresAt;
    // A past expiry empties the value at the next turn of the event loop.
    m_expiryTimer->start(std::clamp<qint64>(m_expiresAt - m_clock.nowMs(), 0, kMaxTimerIntervalMs));
}

void LatestCencReport::armExpiry() {
    const qint64 remaining = m_expiresAt - m_clock.nowMs();
    if (remaining > 0) {
        m_expiryTimer->start(std::min(remaining, kMaxTimerIntervalMs));
        return;
    }
    clearValue();
}

void LatestCencReport::clearValue() {
    if (state()->has_value()) {
        setState(noProduct());
    }
}

VisibleCencReport::VisibleCencReport(ProviderScope& scope)
    : ListenedNotifier(noProduct()), m_scope(scope) {}

VisibleCencReport::~VisibleCencReport() {
    disconnectAll(m_watches);
}

void VisibleCencReport::startListening() {
    auto warningActive = [](const EarthquakeSnapshot& snapshot) {
        return models::hasActiveEewEvent(snapshot.activeEews);
    };
    m_warningActive = warningActive(*m_scope.watch(earthquakeProvider));
    m_watches.push_back(
        m_scope.listenSelect(earthquakeProvider, this, warningActive, [this](bool active) {
            m_warningActive = active;
            setState(visible());
        }));
    m_watches.push_back(m_scope.listen(latestCencReportProvider, this,
                                       [this](const auto&) { setState(visible()); }));
    replaceUntold(visible());
}

void VisibleCencReport::stopListening() {
    disconnectAll(m_watches);
}

std::shared_ptr<const std::optional<CencProduct>> VisibleCencReport::visible() const {
    return m_warningActive ? noProduct() : m_scope.watch(latestCencReportProvider);
}

// Every map listens to the visible report, so every scope needs a service:
// until the feed's CENC client exists it is one that stays quiet.
const Provider<CencServiceNotifier> cencServiceProvider{[](ProviderScope& scope) {
    return std::make_unique<CencServiceNotifier>(scope, [](std::unique_ptr<CatalogFeed> feed) {
        feed->dispose();
        return std::make_unique<UnavailableCencService>();
    });
}};

const Provider<LatestCencReport> latestCencReportProvider{[](ProviderScope& scope) {
    return std::make_unique<LatestCencReport>(scope, scope.read(clockProvider).get());
}};

const Provider<VisibleCencReport> visibleCencReportProvider{
    [](ProviderScope& scope) { return std::make_unique<VisibleCencReport>(scope); }};

}  // namespace varnek
