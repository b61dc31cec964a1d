#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "async/unawaited_task.h"
#include "config/settings.h"
#include "models/earthquake_event.h"
#include "models/station.h"
#include "models/tsunami_alert.h"
#include "services/sound/alert_sound_state.h"
#include "services/sound/sound_id.h"

namespace varnek {

class AlertSpeech;
class SessionContext;

// Alerts and sound of the running session: each alert is sounded without waiting; once its sound
// has started the window rises (when the user wants it) and the announcement follows the sound.
// Early warnings and earthquake reports, tsunami bulletins and observations, shaking stations and
// the drill's tsunami bulletin all pass here.
class AlertSounds : public QObject {
    Q_OBJECT
public:
    // A report key ("<id>_<report number>") set beyond this many is emptied.
    static constexpr qsizetype kPlayedQuakeKeysLimit = 512;

    AlertSounds(SessionContext& session, AlertSpeech& speech, QObject* parent = nullptr);

    // Sets off the sound of every early warning, and of each report not sounded before.
    void onEvents(const QList<EarthquakeEvent>& events);
    // The stations that may alert, as just committed to the map.
    void onStations(const QList<Station>& stations, const Settings& effective);
    // The tsunami bulletins as just published: a new observation is spoken, the bulletin sounded.
    void onTsunami(const QList<TsunamiAlert>& published, const Settings& effective);
    // Speaks the drill's tsunami bulletin once per alert set; plays no sound.
    void speakTsunamiDrill(const QList<TsunamiAlert>& drill);

private:
    QCoro::Task<void> soundEew(EarthquakeEvent event);
    QCoro::Task<void> soundQuakeInfo(EarthquakeEvent event, double threshold);
    void afterEewSound(const EarthquakeEvent& event, SoundId sound);
    QCoro::Task<void> soundTsunami(QList<TsunamiAlert> alerts);
    // Shows a sound that failed to start as a notice: a warning the user did not hear.
    TaskFailureReport alertSoundFailure(const QString& what);
    void afterTsunamiSound(const TsunamiSoundResult& result, const QList<TsunamiAlert>& published);
    void speakTsunamiObservation(const QList<TsunamiAlert>& alerts);
    void raiseForAlert(const QString& reason);
    // The sound player and speech follow the effective settings before an alert is sounded.
    void follow(const Settings& effective);

    SessionContext& m_session;
    AlertSpeech& m_speech;
    QSet<QString> m_playedQuakeKeys;
    // Keys of the observations spoken that are still listed: two bulletins in force are each
    // spoken once, not in turns.
    QSet<QString> m_spokenObservationKeys;
    QString m_lastDrillSpeechKey;
};

}  // namespace varnek
