// The polled products of the home screen's controller: tsunami bulletins (NMEFC, JMA or the
// DMDATA take-over; NOAA in home_screen_state_noaa.cpp) every 30 s and JMA XML reports every
// 60 s. Each poll records its last success, error and count for the status rows; a poll of a
// kind never runs twice at once.
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

#include "io/alive_guard.h"
#include "services/bulletins/bulletin_service.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/bulletins/nmefc_service.h"
#include "services/cloud/failure_text.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_messages.h"
#include "services/tts/tts_service.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

// These texts are the keys handed to the policy: the first two name features for allows(), the
// third names a source for source(). They have to match the policy's own keys exactly.
const QString kPollTsunamiFeature = QStringLiteral("tsunami");
const QString kPollEarthquakesFeature = QStringLiteral("earthquakes");
const QString kPollJmaXmlSource = QStringLiteral("jmaXml");

// Newest first by issue-time text; equal times keep their order.
QList<TsunamiAlert> publishedTsunami(QList<TsunamiAlert> alerts, bool showCancelled) {
    // Cancelled bulletins are dropped here, after the fetch, so the counts set by pollTsunami()
    // still include them.
    if (!showCancelled) {
        alerts.removeIf([](const TsunamiAlert& alert) { return alert.cancelled; });
    }
    // A stable sort keeps the order in which pollTsunami() appended the sources. If an NMEFC and a
    // JMA bulletin carry the same issue time, the NMEFC one stays first.
    std::stable_sort(
        alerts.begin(), alerts.end(),
        [](const TsunamiAlert& a, const TsunamiAlert& b) { return a.issueTime > b.issueTime; });
    return alerts;
}

// Names one state of a bulletin's observations. Event E1 issued at T1 with 3 stations gives
// "E1_T1_3"; when a fourth station reports, the key becomes "E1_T1_4" and counts as not yet
// spoken. Only the number of stations enters the key, not their readings.
QString observationKey(const TsunamiAlert& alert) {
    return alert.eventId + QLatin1Char('_') + alert.issueTime + QLatin1Char('_') +
           QString::number(alert.stations.size());
}

// Unlike observationKey() this also counts the areas, since a drill bulletin may have areas and no
// stations: 2 areas and no stations end the key in "_2_0".
QString drillKey(const TsunamiAlert& alert) {
    return alert.eventId + QLatin1Char('_') + alert.issueTime + QLatin1Char('_') +
           QString::number(alert.areas.size()) + QLatin1Char('_') +
           QString::number(alert.stations.size());
}

// publishObservedIntensity() uses this to pass over early warnings, whose intensities are
// forecasts and not observations.
bool isEewReport(const JmaXmlReport& report) {
    return report.infoKind.contains(QStringLiteral("緊急地震速報"));
}

// The shared pointer is taken by value, so the coroutine's frame holds a share of the catalogue
// and keeps it alive until the load ends, even if the controller goes first.
QCoro::Task<void> loadCatalog(std::shared_ptr<JmaStationCatalog> catalog) {
    co_await catalog->ensureLoaded();
}

}  // namespace

QCoro::Task<void> HomeScreenState::pollTsunami() {
    // Called ahead of every check below, so a slow NMEFC or JMA fetch that keeps this poll busy
    // does not hold it back.
    pollNoaa();
    // Closed by the policy: nothing held may come back when it opens again.
    const auto forgetHeld = [this] {
        m_nmefcHeld.clear();
        m_jmaTsunamiHeld.clear();
    };
    if (!mounted()) {
        co_return;
    }
    // The policy is checked before the busy flag, so a closed policy empties the held lists even
    // while an earlier poll is still waiting for its fetch.
    if (!policy().allows(kPollTsunamiFeature)) {
        forgetHeld();
        co_return;
    }
    if (m_tsunamiBusy) {
        co_return;
    }
    // The controller can be destroyed during any co_await. The pointer then turns null, and it
    // must be tested after each wait before a member is touched.
    const QPointer<HomeScreenState> self(this);
    m_tsunamiBusy = true;
    // Runs on every way out, early returns and exceptions included; a flag left set would block
    // all later polls. It captures the guarded pointer because the controller may be gone by then.
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_tsunamiBusy = false;
        }
    });
    // One copy of the settings serves the whole poll and is compared with the current ones after
    // the fetches.
    const Settings settings = runtimeSettings();
    Clock& clock = m_scope.read(clockProvider).get();
    QList<TsunamiAlert> alerts;

    if (settings.showNmefcTsunami) {
        try {
            QList<TsunamiAlert> fetched =
                co_await nmefc().fetchAlerts(settings.fetchNmefcCoastalRows);
            if (!self) {
                co_return;
            }
            m_nmefcOkAt = clock.nowMs();
            m_nmefcError.reset();
            m_nmefcCount = static_cast<int>(fetched.size());
            // Replaced only on success, so the held list is always the last good answer.
            m_nmefcHeld = std::move(fetched);
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            // A failure changes nothing but the error text. If the last fetch gave 2 bulletins and
            // this one throws, the count stays 2 and both are appended again below, so a short
            // outage does not take warnings off the screen.
            m_nmefcError = failureText(error);
        }
        alerts += m_nmefcHeld;
    } else {
        m_nmefcCount = 0;
        m_nmefcHeld.clear();
    }

    // With the take-over active the bulletins are read from the gateway without a wait, and they
    // fill the JMA row's count. The held JMA list is emptied so that old bulletins do not return
    // when the take-over ends.
    if (settings.dmdataEnabled && m_dmdata->arbiter().disableFreeTsunami()) {
        const QList<TsunamiAlert> dmdata = m_dmdata->gateway().tsunamiAlerts();
        alerts += dmdata;
        m_jmaTsunamiCount = static_cast<int>(dmdata.size());
        m_jmaTsunamiError.reset();
        m_jmaTsunamiHeld.clear();
    } else if (settings.showJmaTsunami) {
        try {
            QList<TsunamiAlert> fetched = co_await bulletins().fetchJmaTsunami();
            if (!self) {
                co_return;
            }
            m_jmaTsunamiOkAt = clock.nowMs();
            m_jmaTsunamiError.reset();
            m_jmaTsunamiCount = static_cast<int>(fetched.size());
            m_jmaTsunamiHeld = std::move(fetched);
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            m_jmaTsunamiError = failureText(error);
        }
        alerts += m_jmaTsunamiHeld;
    } else {
        m_jmaTsunamiCount = 0;
        m_jmaTsunamiHeld.clear();
    }

    // The policy may have closed during a fetch, after which a fresh result was stored; it is
    // forgotten here as well.
    if (mounted() && !policy().allows(kPollTsunamiFeature)) {
        forgetHeld();
    }
    const Settings now = runtimeSettings();
    if (!mounted() || !policy().allows(kPollTsunamiFeature) ||
        now.showJmaTsunami != settings.showJmaTsunami ||
        now.showNmefcTsunami != settings.showNmefcTsunami ||
        now.dmdataEnabled != settings.dmdataEnabled) {
        // The change that made this result stale starts a poll of its own.
        co_return;
    }
    // Filtered and sorted once, so the map, the speech and the sound work from the same list in
    // the same order.
    const QList<TsunamiAlert> published = publishedTsunami(alerts, settings.showCancelledTsunami);
    m_scope.read(earthquakeProvider).setTsunami(published);
    speakTsunamiObservation(published);
    // The sound switch and the speech settings are applied before soundTsunami() starts, because a
    // QCoro task runs at once up to its first wait.
    audio().setEnabled(settings.soundEnabled);
    applyTts(settings);
    // Not awaited, so the busy flag is released without waiting for the sound to end.
    soundTsunami(published);
}

// Started and left to run. As with early warnings, the continuation is queued so that the
// observation asked for before the sound keeps its place ahead of the bulletin.
QCoro::Task<void> HomeScreenState::soundTsunami(QList<TsunamiAlert> alerts) {
    const AliveGuard alive(this);
    // The list is a by-value parameter and lives in the coroutine's frame; the caller's own list
    // is gone once pollTsunami() returns.
    const std::optional<TsunamiSoundResult> result = co_await audio().onTsunami(alerts);
    if (!alive || !result) {
        co_return;
    }
    // With this object as the context, Qt drops the queued call if the controller is destroyed
    // before it is delivered.
    QMetaObject::invokeMethod(
        this, [this, played = *result, alerts] { afterTsunamiSound(played, alerts); },
        Qt::QueuedConnection);
}

// Runs from the event loop, some time after the sound was asked for, so the mounted state is
// tested again before the window is raised.
void HomeScreenState::afterTsunamiSound(const TsunamiSoundResult& result,
                                        const QList<TsunamiAlert>& published) {
    // The all-clear neither raises the window nor speaks.
    if (!mounted() || result.sound == SoundId::tsunamiClear || !result.alert) {
        return;
    }
    raiseForAlert(QStringLiteral("tsunami"));
    const QString text = TtsMessages::tsunamiBulletin(m_tts->settings().language, published);
    if (!text.isEmpty()) {
        speakAfterSound(text, true);
    }
}

// Speaks at most one observation per call: the first in the list whose key is not yet spoken. With
// two new keys A and B, A is spoken now and B at the next call, as A is then in the spoken set.
void HomeScreenState::speakTsunamiObservation(const QList<TsunamiAlert>& alerts) {
    QSet<QString> listed;
    const TsunamiAlert* chosen = nullptr;
    for (const TsunamiAlert& alert : alerts) {
        if (alert.cancelled || alert.stations.isEmpty()) {
            continue;
        }
        // Every key is collected even after one is chosen, since the spoken set is cut down to the
        // full list below.
        const QString key = observationKey(alert);
        listed.insert(key);
        if (chosen == nullptr && !m_spokenObservationKeys.contains(key)) {
            chosen = &alert;
        }
    }
    // An observation that left the list is spoken again should it come back.
    m_spokenObservationKeys.intersect(listed);
    if (chosen == nullptr) {
        return;
    }
    // Recorded before the text is made, so an observation that yields no text is not tried again
    // at each poll.
    m_spokenObservationKeys.insert(observationKey(*chosen));
    const QString text = TtsMessages::tsunamiObservation(m_tts->settings().language, *chosen);
    if (!text.isEmpty()) {
        speakAfterSound(text);
    }
}

void HomeScreenState::speakTsunamiDrill() {
    if (!mounted() || !policy().allows(QStringLiteral("training"))) {
        return;
    }
    const QList<TsunamiAlert> drill = m_scope.watch(trainingProvider)->tsunamiAlerts;
    // Only the last spoken key is remembered, not a set as for real observations. The search takes
    // the first bulletin that is not cancelled and differs from it.
    const auto chosen = std::find_if(drill.cbegin(), drill.cend(), [this](const TsunamiAlert& a) {
        return !a.cancelled && drillKey(a) != m_lastDrillSpeechKey;
    });
    if (chosen == drill.cend()) {
        // Cleared, so the same drill bulletin set anew is spoken again.
        m_lastDrillSpeechKey.clear();
        return;
    }
    m_lastDrillSpeechKey = drillKey(*chosen);
    const TtsLanguage language = m_tts->settings().language;
    // The bulletin text covers the whole drill; the chosen bulletin's observation is spoken only
    // when that text is empty, never both.
    const QString bulletin = TtsMessages::tsunamiBulletin(language, drill);
    if (!bulletin.isEmpty()) {
        speakAfterSound(bulletin, true);
        return;
    }
    const QString observation = TtsMessages::tsunamiObservation(language, *chosen);
    if (!observation.isEmpty()) {
        speakAfterSound(observation);
    }
}

QCoro::Task<void> HomeScreenState::pollJmaXml() {
    // Asks for the policy anew at each call, because it is needed both before the fetch and after
    // it, when the answer may have changed.
    const auto allowed = [this] {
        const CloudPolicy current = policy();
        return current.allows(kPollEarthquakesFeature) && current.source(kPollJmaXmlSource);
    };
    if (!mounted() || !allowed()) {
        co_return;
    }
    // Handled before the busy check, so the row shows the feed's count even while an earlier fetch
    // is still under way. The last success time stays that of the last fetch.
    if (m_dmdata->arbiter().disableFreeEarthquake()) {
        // The reports themselves arrive through the DMDATA feed.
        m_jmaXmlCount = static_cast<int>(m_dmdata->gateway().reports().size());
        m_jmaXmlError.reset();
        co_return;
    }
    if (m_jmaXmlBusy) {
        co_return;
    }
    const QPointer<HomeScreenState> self(this);
    m_jmaXmlBusy = true;
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_jmaXmlBusy = false;
        }
    });
    try {
        const QList<JmaXmlReport> reports = co_await bulletins().fetchJmaReports();
        // Reports that arrive after the screen closed or the policy changed are dropped without
        // touching the status fields.
        if (!self || !mounted() || !allowed()) {
            co_return;
        }
        // The intensity is taken from the list that setAll() returns, and the success is recorded
        // only after both steps.
        publishObservedIntensity(m_scope.read(jmaXmlReportsProvider).setAll(reports));
        m_jmaXmlOkAt = m_scope.read(clockProvider).get().nowMs();
        m_jmaXmlError.reset();
        m_jmaXmlCount = static_cast<int>(reports.size());
    } catch (const std::exception& error) {
        // The count and the time of the last success stay, so the row can show an error next to
        // the last good figures.
        if (self) {
            m_jmaXmlError = failureText(error);
        }
    }
}

void HomeScreenState::publishObservedIntensity(const QList<JmaXmlReport>& reports) {
    if (!m_stationCatalog->loaded()) {
        // The start-up publishes again once its load completes; this shares that load.
        loadCatalog(m_stationCatalog);
        return;
    }
    const JmaXmlReport* newest = nullptr;
    for (const JmaXmlReport& report : reports) {
        if (report.category != JmaXmlReportCategory::earthquake || report.stations.isEmpty() ||
            isEewReport(report)) {
            continue;
        }
        // The comparison is strict, so of two reports with the same time the first in the list
        // wins.
        if (newest == nullptr || report.reportTime > newest->reportTime) {
            newest = &report;
        }
    }
    // Without a suitable report the intensity published earlier is left in place, as it is when
    // the catalogue makes nothing of the newest one.
    if (newest == nullptr) {
        return;
    }
    if (std::optional<JmaObservedIntensity> observed = m_stationCatalog->observedFrom(*newest)) {
        m_scope.read(jmaObservedIntensityProvider).setState(std::move(observed));
    }
}

}  // namespace varnek
