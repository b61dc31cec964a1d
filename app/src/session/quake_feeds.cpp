/*
 * Keeps the earthquake state fed from the aggregation, DMDATA and the plugins. DMDATA's warnings
 * and list events go into the aggregation, and what it keeps comes out through
 * onAggregationUpdate, while its tsunami alerts and reports are published directly. m_active holds
 * the active events unfiltered; the state gets them through visibleActiveEvents(). The constructor
 * makes the aggregation, start() sets it emitting, restart() swaps it for one under another
 * policy, and dispose() detaches from DMDATA before letting it go.
 */
#include "session/quake_feeds.h"

#include <algorithm>

#include "map/geodata_providers.h"
#include "reactive/provider_scope.h"
#include "services/aggregation/aggregation_service.h"
#include "services/dmdata/dmdata_feed.h"
#include "session/alert_sounds.h"
#include "session/alert_speech.h"
#include "session/bulletin_polls.h"
#include "session/home_plugin_rows.h"
#include "session/session_context.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

const QString kPluginIdPrefix = QStringLiteral("plugin:");

// Plugin events are told from the others by their id alone. The ids that toEvent gives must carry
// this prefix, or a refresh could not take the old copies out before adding the new ones.
bool isPluginEvent(const EarthquakeEvent& event) {
    return event.id.startsWith(kPluginIdPrefix);
}

QList<EarthquakeEvent> withoutPluginEvents(const QList<EarthquakeEvent>& events) {
    QList<EarthquakeEvent> kept;
    kept.reserve(events.size());
    for (const EarthquakeEvent& event : events) {
        if (!isPluginEvent(event)) {
            kept.append(event);
        }
    }
    return kept;
}

}  // namespace

QuakeFeeds::QuakeFeeds(SessionContext& session, AlertSounds& sounds, AlertSpeech& speech,
                       BulletinPolls& polls, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_sounds(sounds),
      m_speech(speech),
      m_polls(polls),
      m_agg(newAggregation(session.policy())),
      m_dmdataFeedListener(std::make_shared<const std::function<void(const DmdataFeed&)>>(
          [this](const DmdataFeed& feed) {
              if (m_session.mounted()) {
                  onDmdataFeed(feed);
              }
          })) {
    // Attached last, when m_agg already exists, so that a feed finds an aggregation to go into.
    m_session.dmdata().attachFeed(m_dmdataFeedListener);
}

// Defined here, where AggregationService is a complete type: the unique_ptr needs that to delete
// it, and the header only declares the class.
QuakeFeeds::~QuakeFeeds() = default;

std::unique_ptr<AggregationService> QuakeFeeds::newAggregation(const CloudPolicy& policy) {
    ProviderScope& scope = m_session.scope();
    return std::make_unique<AggregationService>(
        m_session.dmdata().arbiter(), scope.read(cloudAccountProvider).catalogFeed(),
        policy.disabledSources, m_session.clock(), scope.read(epicenterRegionsProvider).get(),
        scope.read(adminIntensityForecastProvider).get());
}

void QuakeFeeds::start() {
    // Drills need an aggregation to inject into even while earthquakes are paused.
    m_session.scope().read(trainingProvider).aggregation = m_agg.get();
    // When earthquakes are paused the aggregation exists but is not started: drills can use it,
    // while no update callback is registered.
    if (!m_session.policy().allows(policy_key::kEarthquakes)) {
        return;
    }
    // Kept only to compare identity in the callback, where it is never dereferenced.
    const AggregationService* const running = m_agg.get();
    m_agg->start([this, running](const QList<EarthquakeEvent>& events,
                                 const QList<EarthquakeEvent>& active) {
        // A replaced aggregation keeps emitting until it is disposed: its lists are stale.
        if (!m_session.mounted() || m_agg.get() != running) {
            return;
        }
        onAggregationUpdate(events, active);
    });
}

// The old lists are emptied at once, and they stay empty if start() finds earthquakes paused.
// start() has to follow the assignment directly: assigning destroys the old aggregation, to which
// the training state points until start() hands it the new one.
void QuakeFeeds::restart(const CloudPolicy& policy) {
    if (m_agg) {
        m_agg->dispose();
    }
    m_active.clear();
    m_session.scope().read(earthquakeProvider).update({}, {});
    m_agg = newAggregation(policy);
    start();
}

void QuakeFeeds::syncDmdataArbiter() {
    if (m_agg) {
        m_agg->syncDmdataArbiter();
    }
}

void QuakeFeeds::onAggregationUpdate(const QList<EarthquakeEvent>& events,
                                     const QList<EarthquakeEvent>& active) {
    // Set before the calls below, since visibleActiveEvents() filters m_active. Only running
    // plugin warnings join the active list; the full list further down takes all plugin events.
    m_active = active + pluginEvents(true);
    // The recorder hears first, then the sounds are set off (and the window raised when one
    // starts): the state's listeners rebuild the panels and the map before update returns, which
    // on a first warning takes long enough to hold the sound and the raise back.
    m_speech.setEewActive(models::hasActiveEewEvent(m_active));
    m_sounds.onEvents(m_active);
    m_session.scope()
        .read(earthquakeProvider)
        .update(events + pluginEvents(false), visibleActiveEvents());
}

void QuakeFeeds::onDmdataFeed(const DmdataFeed& feed) {
    // runtimeSettings() already includes the policy, so either the user's switch or a paused
    // DMDATA stops the feed here.
    if (!m_session.mounted() || !m_session.runtimeSettings().dmdataEnabled) {
        return;
    }
    // The aggregation decides by the take-over switches whether it keeps them.
    if (feed.eew) {
        m_agg->ingestDmdataEew(*feed.eew);
    }
    if (feed.event) {
        m_agg->ingestDmdataListEvent(*feed.event);
    }
    ProviderScope& scope = m_session.scope();
    DmdataController& dmdata = m_session.dmdata();
    const CloudPolicy current = m_session.policy();
    // An empty alert list counts only when DMDATA has taken tsunami over; the gateway's alerts are
    // then published. Without the take-over, a feed that brings just a warning leaves the state's
    // tsunami alerts alone, so it does not replace those of the free sources.
    if (current.allows(policy_key::kTsunami) &&
        (!feed.tsunamiAlerts.isEmpty() || dmdata.arbiter().disableFreeTsunami())) {
        // No sound here: the tsunami poll sounds what it finds.
        scope.read(earthquakeProvider)
            .setTsunami(feed.tsunamiAlerts.isEmpty() ? dmdata.gateway().tsunamiAlerts()
                                                     : feed.tsunamiAlerts);
    }
    if (current.allows(policy_key::kEarthquakes) && !feed.reports.isEmpty()) {
        m_polls.publishObservedIntensity(scope.read(jmaXmlReportsProvider).setAll(feed.reports));
    }
}

QList<EarthquakeEvent> QuakeFeeds::visibleActiveEvents() const {
    return models::displayedActiveEvents(
        m_active, m_session.scope().watch(settingsProvider)->showQuakeInfoInEewView);
}

// With activeWarningsOnly an item must be an alert, an EEW, active and not cancelled; without it
// every item passes. A cancelled EEW is therefore still in the full list but not among the active
// events.
QList<EarthquakeEvent> QuakeFeeds::pluginEvents(bool activeWarningsOnly) const {
    QList<EarthquakeEvent> events;
    if (!m_session.policy().allows(policy_key::kPlugins)) {
        return events;
    }
    // Read once, so that all events of a pass are converted against the same time.
    const qint64 nowMs = m_session.clock().nowMs();
    for (const SourcedItem<PluginEventData>& item :
         m_session.scope().watch(pluginSnapshotProvider)->events) {
        const bool activeWarning =
            item.alert && item.item.isEew && item.item.active && !item.item.cancel;
        if (activeWarning || !activeWarningsOnly) {
            events.append(home_plugin_rows::toEvent(item, nowMs));
        }
    }
    return events;
}

void QuakeFeeds::refreshPluginEvents() {
    if (!m_session.policy().allows(policy_key::kEarthquakes) || !m_session.mounted()) {
        return;
    }
    EarthquakeNotifier& earthquakes = m_session.scope().read(earthquakeProvider);
    const QList<EarthquakeEvent>& current = earthquakes.state()->events;
    // Looks for plugin events published earlier as well as new ones. If a plugin's last event has
    // just gone, the new lists are empty but this is true, so the update below still runs and
    // removes it. With neither, the state is left alone and its listeners are not disturbed.
    const bool listedPluginEvents = std::any_of(current.begin(), current.end(), isPluginEvent) ||
                                    std::any_of(m_active.begin(), m_active.end(), isPluginEvent);
    const QList<EarthquakeEvent> events = pluginEvents(false);
    const QList<EarthquakeEvent> warnings = pluginEvents(true);
    if (!listedPluginEvents && events.isEmpty() && warnings.isEmpty()) {
        return;
    }
    m_active = withoutPluginEvents(m_active) + warnings;
    m_speech.setEewActive(models::hasActiveEewEvent(m_active));
    // Only the plugins' warnings are passed on: the aggregation's active events went to the sounds
    // in onAggregationUpdate.
    if (!warnings.isEmpty()) {
        m_sounds.onEvents(warnings);
    }
    earthquakes.update(withoutPluginEvents(current) + events, visibleActiveEvents());
}

// Leaves the event list as it is and filters m_active again, for when the display setting has
// changed and no new event has come.
void QuakeFeeds::republishActive() {
    EarthquakeNotifier& earthquakes = m_session.scope().read(earthquakeProvider);
    earthquakes.update(earthquakes.state()->events, visibleActiveEvents());
}

void QuakeFeeds::dispose() {
    // Detached first, because onDmdataFeed counts on m_agg being set.
    m_session.dmdata().detachFeed(m_dmdataFeedListener);
    if (m_agg) {
        TrainingNotifier& training = m_session.scope().read(trainingProvider);
        // Cleared only while it still points here; a pointer that someone else has put in since
        // stays.
        if (training.aggregation == m_agg.get()) {
            training.aggregation = nullptr;
        }
        m_agg->dispose();
        m_agg.reset();
    }
}

}  // namespace varnek
