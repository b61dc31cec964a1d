#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "config/settings.h"
#include "services/obs/obs_config.h"
#include "texts/tts_language.h"

namespace varnek {

class ClockTimer;
class ObsRecorder;
class SessionContext;
class TtsService;

// Speech and recording of the running session: announcements wait for the alert sound they
// follow, and the recorder hears when early warnings start and end and follows the settings
// after a burst of edits has settled.
class AlertSpeech : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kObsDebounceMs = 800;
    // Speech starts this long after the sound's guard or exclusive window.
    static constexpr qint64 kSpeechGapMs = 150;
    // A deferred announcement is tried again at most this often, then dropped.
    static constexpr int kSpeechRetries = 4;

    AlertSpeech(SessionContext& session, std::unique_ptr<TtsService> tts,
                std::unique_ptr<ObsRecorder> obs, QObject* parent = nullptr);
    ~AlertSpeech() override;

    TtsService& tts() const { return *m_tts; }
    ObsRecorder& obs() const { return *m_obs; }
    // The language announcements are worded in.
    TtsLanguage language() const;

    // Speech follows the effective settings given, and the policy of the moment.
    void applySettings(const Settings& effective);
    // Spoken once the sound that plays now and its gap have passed; at once when none plays.
    void speakAfterSound(const QString& text, bool urgent = false, int retries = 0);

    // Whether an early warning is active, for the recorder.
    void setEewActive(bool active);
    // Configures the recorder with the effective settings now, or once edits have settled.
    void configureObs(const Settings& effective);
    void scheduleObsConfigure(const Settings& effective);
    void stopRecorder();

    // Drops what waits to be spoken and stops the speech service.
    void dispose();

private:
    struct PendingSpeech {
        QString text;
        bool urgent = false;
        int retries = 0;
        int seq = 0;            // m_speechSeq when it was deferred
        bool replaced = false;  // a later report's announcement took its place while it waited
    };

    qint64 audioWaitMs();
    void onSpeechTimer();
    void speak(const QString& text, bool urgent);

    SessionContext& m_session;
    std::unique_ptr<TtsService> m_tts;
    std::unique_ptr<ObsRecorder> m_obs;
    std::unique_ptr<ClockTimer> m_obsDebounce;
    std::unique_ptr<ClockTimer> m_speechTimer;
    std::optional<ObsConfig> m_pendingObs;
    std::optional<PendingSpeech> m_pendingSpeech;  // the announcement m_speechTimer waits for
    int m_speechSeq = 0;
};

}  // namespace varnek
