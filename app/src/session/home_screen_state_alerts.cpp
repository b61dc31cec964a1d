// The alert road of the home screen's controller: every emission of the aggregation and every
// plugin refresh sets off the sounds without waiting, then updates the earthquake state, tells
// the recorder, and, once a sound has started, raises the window and speaks after the sound.
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include "clock/clock.h"
#include "io/alive_guard.h"
#include "map/geodata_providers.h"
#include "plugins/plugin_snapshot.h"
#include "services/aggregation/aggregation_service.h"
#include "services/desktop/window_service.h"
#include "services/dmdata/dmdata_feed.h"
#include "services/obs/obs_recorder.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_messages.h"
#include "services/tts/tts_service.h"
#include "session/home_plugin_rows.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcAlerts, "varnek.ui.home.alerts")

const QString kEarthquakes = QStringLiteral("earthquakes");
const QString kPlugins = QStringLiteral("plugins");
const QString kTsunami = QStringLiteral("tsunami");
const QString kPluginIdPrefix = QStringLiteral("plugin:");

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

QString quakeKey(const EarthquakeEvent& event) {
    return event.id + QLatin1Char('_') + QString::number(event.reportNum);
}

}  // namespace

std::unique_ptr<AggregationService> HomeScreenState::newAggregation(const CloudPolicy& policy) {
    return std::make_unique<AggregationService>(
        m_dmdata->arbiter(), m_scope.read(cloudAccountProvider).catalogFeed(),
        policy.disabledSources, m_scope.read(clockProvider).get(),
        m_scope.read(epicenterRegionsProvider).get(),
        m_scope.read(adminIntensityForecastProvider).get());
}

void HomeScreenState::startAggregation() {
    // Drills need an aggregation to inject into even while earthquakes are paused.
    m_scope.read(trainingProvider).aggregation = m_agg.get();
    if (!policy().allows(kEarthquakes)) {
        return;
    }
    const AggregationService* const running = m_agg.get();
    m_agg->start([this, running](const QList<EarthquakeEvent>& events,
                                 const QList<EarthquakeEvent>& active) {
        // A replaced aggregation keeps emitting until it is disposed: its lists are stale.
        if (!mounted() || m_agg.get() != running) {
            return;
        }
        onAggregationUpdate(events, active);
    });
}

void HomeScreenState::onAggregationUpdate(const QList<EarthquakeEvent>& events,
                                          const QList<EarthquakeEvent>& active) {
    m_active = active + pluginEewEvents();
    // The recorder hears first, then the sounds are set off (and the window raised when one
    // starts): the state's listeners rebuild the panels and the map before update returns, which
    // on a first warning takes long enough to hold the sound and the raise back.
    syncObs();
    playEventSounds(m_active);
    m_scope.read(earthquakeProvider).update(events + pluginEvents(), visibleActiveEvents());
}

void HomeScreenState::onDmdataFeed(const DmdataFeed& feed) {
    if (!mounted() || !runtimeSettings().dmdataEnabled) {
        return;
    }
    // The aggregation decides by the take-over switches whether it keeps them.
    if (feed.eew) {
        m_agg->ingestDmdataEew(*feed.eew);
    }
    if (feed.event) {
        m_agg->ingestDmdataListEvent(*feed.event);
    }
    const CloudPolicy current = policy();
    if (current.allows(kTsunami) &&
        (!feed.tsunamiAlerts.isEmpty() || m_dmdata->arbiter().disableFreeTsunami())) {
        // No sound here: the tsunami poll sounds what it finds.
        m_scope.read(earthquakeProvider)
            .setTsunami(feed.tsunamiAlerts.isEmpty() ? m_dmdata->gateway().tsunamiAlerts()
                                                     : feed.tsunamiAlerts);
    }
    if (current.allows(kEarthquakes) && !feed.reports.isEmpty()) {
        publishObservedIntensity(m_scope.read(jmaXmlReportsProvider).setAll(feed.reports));
    }
}

QList<EarthquakeEvent> HomeScreenState::visibleActiveEvents() const {
    return models::displayedActiveEvents(m_active,
                                         m_scope.watch(settingsProvider)->showQuakeInfoInEewView);
}

QList<EarthquakeEvent> HomeScreenState::pluginEvents() const {
    QList<EarthquakeEvent> events;
    if (!policy().allows(kPlugins)) {
        return events;
    }
    const qint64 nowMs = m_scope.read(clockProvider).get().nowMs();
    for (const SourcedItem<PluginEventData>& item : m_scope.watch(pluginSnapshotProvider)->events) {
        events.append(home_plugin_rows::toEvent(item, nowMs));
    }
    return events;
}

QList<EarthquakeEvent> HomeScreenState::pluginEewEvents() const {
    QList<EarthquakeEvent> events;
    if (!policy().allows(kPlugins)) {
        return events;
    }
    const qint64 nowMs = m_scope.read(clockProvider).get().nowMs();
    for (const SourcedItem<PluginEventData>& item : m_scope.watch(pluginSnapshotProvider)->events) {
        if (item.alert && item.item.isEew && item.item.active && !item.item.cancel) {
            events.append(home_plugin_rows::toEvent(item, nowMs));
        }
    }
    return events;
}

void HomeScreenState::refreshPluginEvents() {
    if (!policy().allows(kEarthquakes) || !mounted()) {
        return;
    }
    EarthquakeNotifier& earthquakes = m_scope.read(earthquakeProvider);
    const QList<EarthquakeEvent>& current = earthquakes.state()->events;
    const bool listedPluginEvents = std::any_of(current.begin(), current.end(), isPluginEvent) ||
                                    std::any_of(m_active.begin(), m_active.end(), isPluginEvent);
    const QList<EarthquakeEvent> events = pluginEvents();
    const QList<EarthquakeEvent> warnings = pluginEewEvents();
    if (!listedPluginEvents && events.isEmpty() && warnings.isEmpty()) {
        return;
    }
    m_active = withoutPluginEvents(m_active) + warnings;
    syncObs();
    if (!warnings.isEmpty()) {
        playEventSounds(warnings);
    }
    earthquakes.update(withoutPluginEvents(current) + events, visibleActiveEvents());
}

void HomeScreenState::playEventSounds(const QList<EarthquakeEvent>& events) {
    const Settings settings = runtimeSettings();
    audio().setEnabled(settings.soundEnabled);
    applyTts(settings);
    for (const EarthquakeEvent& event : events) {
        if (event.isEew) {
            soundEew(event);
            continue;
        }
        const QString key = quakeKey(event);
        if (!m_playedQuakeKeys.contains(key)) {
            m_playedQuakeKeys.insert(key);
            soundQuakeInfo(event, settings.soundQuakeInfoThreshold);
        }
    }
    if (m_playedQuakeKeys.size() > kPlayedQuakeKeysLimit) {
        m_playedQuakeKeys.clear();
    }
}

// Started and left to run: the pass goes on to the next event at once. The recorder has heard of
// the warning before the pass, so the window rises as soon as the sound call completes, even
// inside the pass, never behind the rebuild of the panels and the map.
QCoro::Task<void> HomeScreenState::soundEew(EarthquakeEvent event) {
    const AliveGuard alive(this);
    const std::optional<SoundId> sound = co_await audio().onEew(event);
    if (!alive || !sound) {
        co_return;
    }
    qCInfo(lcAlerts).noquote() << QStringLiteral("sound %1 for early warning %2 #%3")
                                      .arg(sound_id::fileName(*sound), event.id)
                                      .arg(event.reportNum);
    afterEewSound(event, *sound);
}

QCoro::Task<void> HomeScreenState::soundQuakeInfo(EarthquakeEvent event, double threshold) {
    const AliveGuard alive(this);
    const bool played = co_await audio().onQuakeInfo(event, threshold);
    if (!alive || !played) {
        co_return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (mounted()) {
                speakAfterSound(TtsMessages::quakeInfo(m_tts->settings().language, event));
            }
        },
        Qt::QueuedConnection);
}

void HomeScreenState::afterEewSound(const EarthquakeEvent& event, SoundId sound) {
    if (!mounted()) {
        return;
    }
    raiseForAlert(QStringLiteral("eew"));
    if (sound == SoundId::eewCancel) {
        return;
    }
    const bool warning = sound == SoundId::eewAlert || event.isWarningEew();
    TtsMessages::RegionForecast forecast;
    if (const AdminIntensityForecast::Summary summary =
            m_scope.read(adminIntensityForecastProvider).get().summaryFor(event)) {
        for (const QString& region : summary->regions.order) {
            forecast.append({region, summary->regions.values.value(region)});
        }
    }
    speakAfterSound(TtsMessages::eew(m_tts->settings().language, event, warning,
                                     TtsMessages::warningRegionsFrom(forecast)),
                    warning);
}

void HomeScreenState::raiseForAlert(const QString& reason) {
    // The user's own choice: no policy switch governs raising the window.
    if (m_scope.watch(settingsProvider)->raiseOnAlert && m_services.window != nullptr) {
        qCInfo(lcAlerts).noquote() << "window raise asked:" << reason;
        m_services.window->raise(reason);
    }
}

void HomeScreenState::speakStation(const StationSoundResult& result) {
    const bool sounded = result.shindoTier >= 0 || result.pgaTier >= 0;
    if (sounded && mounted() && (result.shindoTier >= 2 || result.pgaTier >= 1)) {
        raiseForAlert(QStringLiteral("shaking"));
    }
}

qint64 HomeScreenState::audioWaitMs() {
    AudioService& player = audio();
    if (player.exclusive()) {
        return player.exclusiveWindow().remainingMs();
    }
    return player.playGuardRemainingMs();
}

void HomeScreenState::speakAfterSound(const QString& text, bool urgent, int retries) {
    const qint64 waitMs = audioWaitMs();
    if (waitMs <= 0) {
        // Spoken at once; a deferred announcement still pending keeps its turn.
        speak(text, urgent);
        return;
    }
    // Reports can come faster than a sound and its gap: were each to restart the wait, the first
    // announcement would wait for the whole run of updates. A waiting announcement therefore takes
    // the newest text and keeps its time; only turning into a warning waits for the warning's
    // own, longer sound.
    if (m_pendingSpeech && m_speechTimer->isActive() && (m_pendingSpeech->urgent || !urgent)) {
        m_pendingSpeech->text = text;
        m_pendingSpeech->urgent = urgent;
        m_pendingSpeech->replaced = true;
        return;
    }
    m_pendingSpeech = PendingSpeech{text, urgent, retries, ++m_speechSeq};
    m_speechTimer->start(waitMs + kSpeechGapMs);
}

void HomeScreenState::onSpeechTimer() {
    const std::optional<PendingSpeech> pending = std::exchange(m_pendingSpeech, std::nullopt);
    if (!pending || !mounted() || pending->seq != m_speechSeq) {
        return;
    }
    // What plays now after a replaced announcement is a later report's sound: it is spoken over
    // it rather than put off again. A tsunami warning's exclusive window is still waited for.
    if (audioWaitMs() <= 0 || (pending->replaced && !audio().exclusive())) {
        speak(pending->text, pending->urgent);
    } else if (pending->retries < kSpeechRetries) {
        speakAfterSound(pending->text, pending->urgent, pending->retries + 1);
    }
    // Otherwise sounds kept playing through every try: the announcement is dropped.
}

void HomeScreenState::speak(const QString& text, bool urgent) {
    if (m_tts->settings().enabled) {
        qCInfo(lcAlerts).noquote() << (urgent ? "announcing (urgent):" : "announcing:") << text;
    }
    m_tts->speak(text, urgent);
}

void HomeScreenState::syncObs() {
    m_obs->onEewActive(models::hasActiveEewEvent(m_active));
}

}  // namespace varnek
