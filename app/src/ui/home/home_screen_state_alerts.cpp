/*
 * Creates the event aggregation, starts it under the current policy and feeds it with what the
 * DM-Data feed delivers. Results come back through the callback set in startAggregation, which
 * stores the active warnings and hands both lists to the earthquake provider. The active list
 * passes the display setting on its way there.
 */
#include "ui/home/home_screen_state.h"

#include "models/earthquake_event.h"
#include "services/aggregation/aggregation_service.h"
#include "services/dmdata/dmdata_feed.h"
#include "services/obs/obs_recorder.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"

namespace varnek {

std::unique_ptr<AggregationService> HomeScreenState::newAggregation(const CloudPolicy& policy) {
    return std::make_unique<AggregationService>(
        m_dmdata->arbiter(), m_scope.read(cloudAccountProvider).catalogFeed(),
        policy.disabledSources, m_scope.read(clockProvider).get());
}

void HomeScreenState::startAggregation() {
    // The provider gets a bare pointer, even when the policy then stops the start below, so it has
    // to be set again whenever m_agg is replaced.
    m_scope.read(trainingProvider).aggregation = m_agg.get();
    if (!policy().allows(QStringLiteral("earthquakes"))) {
        return;
    }
    // The callback remembers which aggregation it belongs to, so late results are dropped once
    // m_agg holds another one or none.
    AggregationService* const running = m_agg.get();
    m_agg->start([this, running](const QList<EarthquakeEvent>& events,
                                 const QList<EarthquakeEvent>& activeEew) {
        if (!mounted() || m_agg.get() != running) {
            return;
        }
        m_active = activeEew;
        m_scope.read(earthquakeProvider).update(events, visibleActiveEvents());
        // The recorder goes by the full active list, not by the one filtered for display.
        m_obs->onEewActive(models::hasActiveEewEvent(m_active));
    });
}

void HomeScreenState::onDmdataFeed(const DmdataFeed& feed) {
    if (!m_agg) {
        return;
    }
    if (feed.eew) {
        m_agg->ingestDmdataEew(*feed.eew);
    }
    if (feed.event) {
        m_agg->ingestDmdataListEvent(*feed.event);
    }
}

QList<EarthquakeEvent> HomeScreenState::visibleActiveEvents() const {
    return models::displayedActiveEvents(m_active,
                                         m_scope.watch(settingsProvider)->showQuakeInfoInEewView);
}

void HomeScreenState::refreshPluginEvents() {}

}  // namespace varnek
