/*
 * Turns the session's alerts into a sound, then a raised window or an announcement. Each handler
 * brings the player and the speech in line with the effective settings before it sounds anything.
 * Early warnings, reports and tsunami bulletins are sounded in coroutines nobody waits for, which
 * go on only if this object still lives and the player reports a sound; station shaking is sounded
 * within the call. Sets of keys kept between calls stop a repeated list from being sounded or
 * spoken again.
 */
#include "session/alert_sounds.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "reactive/provider_scope.h"
#include "services/desktop/window_service.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_messages.h"
#include "session/alert_speech.h"
#include "session/failure_notice.h"
#include "session/session_context.h"
#include "state/settings_provider.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcAlerts, "varnek.ui.home.alerts")

QString quakeKey(const EarthquakeEvent& event) {
    // The report number is part of the key, so a revision counts as new: event "a" gives "a_1",
    // then "a_2".
    return event.id + QLatin1Char('_') + QString::number(event.reportNum);
}

QString observationKey(const TsunamiAlert& alert) {
    // Holds the number of stations, so a bulletin that gains a station under the same issue time
    // is a new observation, while changed readings from the same number of stations are not.
    return alert.eventId + QLatin1Char('_') + alert.issueTime + QLatin1Char('_') +
           QString::number(alert.stations.size());
}

QString drillKey(const TsunamiAlert& alert) {
    return alert.eventId + QLatin1Char('_') + alert.issueTime + QLatin1Char('_') +
           QString::number(alert.areas.size()) + QLatin1Char('_') +
           QString::number(alert.stations.size());
}

}  // namespace

AlertSounds::AlertSounds(SessionContext& session, AlertSpeech& speech, QObject* parent)
    : QObject(parent), m_session(session), m_speech(speech) {}

void AlertSounds::follow(const Settings& effective) {
    m_session.audio().setEnabled(effective.soundEnabled);
    // Also sets the language of the wording, since language() reads it back from the speech
    // service.
    m_speech.applySettings(effective);
}

void AlertSounds::onEvents(const QList<EarthquakeEvent>& events) {
    const Settings settings = m_session.runtimeSettings();
    follow(settings);
    for (const EarthquakeEvent& event : events) {
        // Early warnings have no key here: each pass hands them all to the player, and soundEew
        // stops when it gets no sound back.
        if (event.isEew) {
            startUnawaited(QStringLiteral("early warning sound"), soundEew(event),
                           alertSoundFailure(QStringLiteral("early warning sound")));
            continue;
        }
        const QString key = quakeKey(event);
        if (!m_playedQuakeKeys.contains(key)) {
            // Noted before the sound starts, so a report the player declines, or whose sound
            // fails, is not tried again on the next pass.
            m_playedQuakeKeys.insert(key);
            startUnawaited(QStringLiteral("earthquake sound"),
                           soundQuakeInfo(event, settings.soundQuakeInfoThreshold),
                           alertSoundFailure(QStringLiteral("earthquake sound")));
        }
    }
    // Keeps the set from growing without end: 512 keys stay, a 513th empties it. Done after the
    // loop, so no key is forgotten in the middle of a pass.
    if (m_playedQuakeKeys.size() > kPlayedQuakeKeysLimit) {
        m_playedQuakeKeys.clear();
    }
}

// Started and left to run: the pass goes on to the next event at once. The recorder has heard of
// the warning before the pass, so the window rises as soon as the sound call completes, even
// inside the pass, never behind the rebuild of the panels and the map.
QCoro::Task<void> AlertSounds::soundEew(EarthquakeEvent event) {
    // The event is a copy because the caller's list may be gone when the player answers. This
    // object may be gone too, so alive is tested before any member is used.
    const AliveGuard alive(this);
    const std::optional<SoundId> sound = co_await m_session.audio().onEew(event);
    if (!alive || !sound) {
        co_return;
    }
    qCInfo(lcAlerts).noquote() << QStringLiteral("sound %1 for early warning %2 #%3")
                                      .arg(sound_id::fileName(*sound), event.id)
                                      .arg(event.reportNum);
    afterEewSound(event, *sound);
}

QCoro::Task<void> AlertSounds::soundQuakeInfo(EarthquakeEvent event, double threshold) {
    const AliveGuard alive(this);
    const bool played = co_await m_session.audio().onQuakeInfo(event, threshold);
    if (!alive || !played) {
        co_return;
    }
    // Queued, so the announcement is asked for only after control has returned to the event loop.
    // With this as the context object, Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            // The session may have been unmounted while the call was queued.
            if (m_session.mounted()) {
                m_speech.speakAfterSound(TtsMessages::quakeInfo(m_speech.language(), event));
            }
        },
        Qt::QueuedConnection);
}

void AlertSounds::afterEewSound(const EarthquakeEvent& event, SoundId sound) {
    if (!m_session.mounted()) {
        return;
    }
    raiseForAlert(QStringLiteral("eew"));
    // A cancellation raises the window but is not announced.
    if (sound == SoundId::eewCancel) {
        return;
    }
    // Either the sound played or the event itself can make this a warning. That affects the
    // wording and also makes the speech urgent, which restarts the wait of an ordinary
    // announcement still pending.
    const bool warning = sound == SoundId::eewAlert || event.isWarningEew();
    TtsMessages::RegionForecast forecast;
    // Without a summary the forecast stays empty and the announcement is still made.
    if (const AdminIntensityForecast::Summary summary =
            m_session.scope().read(adminIntensityForecastProvider).get().summaryFor(event)) {
        for (const QString& region : summary->regions.order) {
            forecast.append({region, summary->regions.values.value(region)});
        }
    }
    m_speech.speakAfterSound(TtsMessages::eew(m_speech.language(), event, warning,
                                              TtsMessages::warningRegionsFrom(forecast)),
                             warning);
}

void AlertSounds::onStations(const QList<Station>& stations, const Settings& effective) {
    follow(effective);
    const StationSoundResult result = m_session.audio().onStations(
        stations,
        {static_cast<double>(effective.soundPga1), static_cast<double>(effective.soundPga2)},
        {effective.soundShindo0, effective.soundShindo1, effective.soundShindo2});
    // A negative tier means that scale set off nothing. Shindo tier 1 with PGA tier 0 sounds but
    // leaves the window alone; PGA tier 1 is enough to raise it.
    const bool sounded = result.shindoTier >= 0 || result.pgaTier >= 0;
    if (sounded && m_session.mounted() && (result.shindoTier >= 2 || result.pgaTier >= 1)) {
        raiseForAlert(QStringLiteral("shaking"));
    }
}

void AlertSounds::onTsunami(const QList<TsunamiAlert>& published, const Settings& effective) {
    // Asked for before the sound is started, so it waits only for what is already playing.
    speakTsunamiObservation(published);
    follow(effective);
    startUnawaited(QStringLiteral("tsunami sound"), soundTsunami(published),
                   alertSoundFailure(QStringLiteral("tsunami sound")));
}

TaskFailureReport AlertSounds::alertSoundFailure(const QString& what) {
    return failureNoticeReport(m_session, failure_notice::kAlertSound, what);
}

// Started and left to run. As with early warnings, the continuation is queued so that the
// observation asked for before the sound keeps its place ahead of the bulletin.
QCoro::Task<void> AlertSounds::soundTsunami(QList<TsunamiAlert> alerts) {
    const AliveGuard alive(this);
    const std::optional<TsunamiSoundResult> result = co_await m_session.audio().onTsunami(alerts);
    if (!alive || !result) {
        co_return;
    }
    // The result and the alerts are copied into the call, as the coroutine has ended by the time
    // it runs.
    QMetaObject::invokeMethod(
        this, [this, played = *result, alerts] { afterTsunamiSound(played, alerts); },
        Qt::QueuedConnection);
}

void AlertSounds::afterTsunamiSound(const TsunamiSoundResult& result,
                                    const QList<TsunamiAlert>& published) {
    // The all-clear neither raises the window nor speaks.
    if (!m_session.mounted() || result.sound == SoundId::tsunamiClear || !result.alert) {
        return;
    }
    raiseForAlert(QStringLiteral("tsunami"));
    const QString text = TtsMessages::tsunamiBulletin(m_speech.language(), published);
    if (!text.isEmpty()) {
        m_speech.speakAfterSound(text, true);
    }
}

void AlertSounds::speakTsunamiObservation(const QList<TsunamiAlert>& alerts) {
    QSet<QString> listed;
    const TsunamiAlert* chosen = nullptr;
    for (const TsunamiAlert& alert : alerts) {
        if (alert.cancelled || alert.stations.isEmpty()) {
            continue;
        }
        const QString key = observationKey(alert);
        listed.insert(key);
        // One observation is spoken per call, the first in the list not yet spoken. With A and B
        // both new, this call takes A and the next takes B if both are still listed.
        if (chosen == nullptr && !m_spokenObservationKeys.contains(key)) {
            chosen = &alert;
        }
    }
    // An observation that left the list is spoken again should it come back.
    m_spokenObservationKeys.intersect(listed);
    if (chosen == nullptr) {
        return;
    }
    // Marked even if no text comes of it, so a wordless observation does not keep its turn ahead
    // of the others.
    m_spokenObservationKeys.insert(observationKey(*chosen));
    const QString text = TtsMessages::tsunamiObservation(m_speech.language(), *chosen);
    if (!text.isEmpty()) {
        m_speech.speakAfterSound(text);
    }
}

void AlertSounds::speakTsunamiDrill(const QList<TsunamiAlert>& drill) {
    const auto chosen = std::find_if(drill.cbegin(), drill.cend(), [this](const TsunamiAlert& a) {
        return !a.cancelled && drillKey(a) != m_lastDrillSpeechKey;
    });
    // Reached when the drill is empty, holds only cancelled bulletins, or holds none whose key
    // differs from the last one spoken.
    if (chosen == drill.cend()) {
        // Cleared, so the same drill bulletin set anew is spoken again.
        m_lastDrillSpeechKey.clear();
        return;
    }
    m_lastDrillSpeechKey = drillKey(*chosen);
    const TtsLanguage language = m_speech.language();
    // Worded from the whole drill and spoken as urgent. The observation of the chosen alert is
    // only the fallback for an empty bulletin text, and is not urgent.
    const QString bulletin = TtsMessages::tsunamiBulletin(language, drill);
    if (!bulletin.isEmpty()) {
        m_speech.speakAfterSound(bulletin, true);
        return;
    }
    const QString observation = TtsMessages::tsunamiObservation(language, *chosen);
    if (!observation.isEmpty()) {
        m_speech.speakAfterSound(observation);
    }
}

void AlertSounds::raiseForAlert(const QString& reason) {
    // The user's own choice: no policy switch governs raising the window.
    WindowService* window = m_session.services().window;
    if (m_session.scope().watch(settingsProvider)->raiseOnAlert && window != nullptr) {
        qCInfo(lcAlerts).noquote() << "window raise asked:" << reason;
        startUnawaited(QStringLiteral("alert sounds: raise"), window->raise(reason));
    }
}

}  // namespace varnek
