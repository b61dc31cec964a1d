#include "ui/home_screen.h"

#include <QDateTime>
#include <QHBoxLayout>

#include "clock/ntp_clock.h"
#include "config/test_run.h"
#include "core/shipped_travel_tables.h"
#include "map/map_view.h"
#include "services/aggregation/aggregation_service.h"
#include "state/clock_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"
#include "ui/home_event_lists.h"

namespace varnek {

namespace {

const QString kEarthquakes = QStringLiteral("earthquakes");

SourceStatusEntry statusRow(const SourceProbe& probe) {
    SourceStatusEntry row;
    row.id = QStringLiteral("aggregation:") + probe.label;
    row.title = probe.label;
    row.group = probe.kind;
    if (probe.ok) {
        row.health = SourceHealth::ok;
    } else if (probe.status == QLatin1String("disabled")) {
        row.health = SourceHealth::disabled;
    } else if (probe.status) {
        row.health = SourceHealth::error;
    }
    row.detail = QString::number(probe.count);
    if (probe.status) {
        row.error = probe.status;
    }
    if (probe.lastAt) {
        row.updatedAt = QDateTime::fromMSecsSinceEpoch(*probe.lastAt, Qt::UTC);
    }
    return row;
}

}  // namespace

HomeScreen::HomeScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_map(new MapView(scope, {}, this)),
      m_statusTimer(scope.read(clockProvider).get().createTimer()) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_map, 1);
    auto* lists = new HomeEventLists(scope, this);
    lists->setFixedWidth(kListsWidth);
    layout->addWidget(lists);

    m_aggregation = newAggregation();
    startAggregation();
    m_scope.listenSelect(
        cloudProvider, this, [](const CloudState& state) { return policyKey(state.policy); },
        [this](const PolicyKey&) { applyCloudPolicy(); });
    connect(m_statusTimer.get(), &ClockTimer::timeout, this, &HomeScreen::publishSourceStatus);
    m_statusTimer->start(kSourceStatusIntervalMs);
}

HomeScreen::~HomeScreen() {
    dispose();
}

HomeScreen::PolicyKey HomeScreen::policyKey(const CloudPolicy& policy) {
    return {policy.allows(kEarthquakes), policy.disabledSources};
}

std::unique_ptr<AggregationService> HomeScreen::newAggregation() {
    return std::make_unique<AggregationService>(
        m_scope.read(dmdataControllerProvider).arbiter(),
        m_scope.read(cloudAccountProvider).catalogFeed(),
        m_scope.watch(cloudProvider)->policy.disabledSources, m_scope.read(clockProvider).get());
}

void HomeScreen::startAggregation() {
    m_scope.read(trainingProvider).aggregation = m_aggregation.get();
    if (!m_scope.watch(cloudProvider)->policy.allows(kEarthquakes)) {
        return;
    }
    EarthquakeNotifier& earthquakes = m_scope.read(earthquakeProvider);
    m_aggregation->start([&earthquakes](const QList<EarthquakeEvent>& events,
                                        const QList<EarthquakeEvent>& activeEew) {
        earthquakes.update(events, activeEew);
    });
}

void HomeScreen::applyCloudPolicy() {
    dispose();
    m_aggregation = newAggregation();
    startAggregation();
}

void HomeScreen::publishSourceStatus() {
    if (!m_aggregation) {
        return;
    }
    SourceStatusList rows;
    for (const SourceProbe& probe : m_aggregation->probes()) {
        rows.append(statusRow(probe));
    }
    if (!rows.isEmpty()) {
        m_scope.read(sourceStatusProvider).reportAll(rows);
    }
}

void HomeScreen::dispose() {
    if (!m_aggregation) {
        return;
    }
    TrainingNotifier& training = m_scope.read(trainingProvider);
    if (training.aggregation == m_aggregation.get()) {
        training.aggregation = nullptr;
    }
    m_aggregation->dispose();
    m_aggregation.reset();
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Test programs show this screen without a service to reach.
    if (m_started || test_run::isActive()) {
        return;
    }
    m_started = true;
    // Not awaited: the tasks finish on their own, and what they fill outlives this screen.
    travel_time::loadShippedTravelTables();
    NtpClock::instance().ensureSynced();
}

}  // namespace varnek
