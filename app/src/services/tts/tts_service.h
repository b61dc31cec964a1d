#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "platform/audio/speech_engine.h"
#include "texts/tts_language.h"

class QThread;

namespace varnek {

class Clock;
class ClockTimer;
class SpeechWorker;

// How announcements are spoken; the home screen sets it from the effective settings.
struct TtsSettings {
    bool enabled = false;  // announcements are spoken
    TtsLanguage language = TtsLanguage::zh;
    QString voiceName{};  // an installed voice; empty: automatic
    double rate = 1.0;    // factor, 0.5 .. 1.5 takes effect
    double pitch = 1.0;   // factor, 0.5 .. 1.5 takes effect
    double volume = 1.0;  // 0 .. 1
    bool verbose = true;
};

// The program's one speech front end, on the UI thread. Texts go as copies to a worker thread
// that owns the engine and speaks them one after the other, so speaking never blocks the UI.
class TtsService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kHandshakeMs = 5'000;
    static constexpr int kJoinMs = 2'000;

    explicit TtsService(Clock& clock, SpeechEngineFactory makeEngine, QObject* parent = nullptr);
    ~TtsService() override;

    const TtsSettings& settings() const { return m_settings; }
    // Takes effect from the next text; texts already sent keep what they were built with.
    void setSettings(TtsSettings settings) { m_settings = std::move(settings); }

    // The installed voices, known once the worker has opened its engine.
    const QList<SpeechVoice>& voices() const { return m_voices; }
    // The last start-up problem, in Chinese whatever the interface language.
    const std::optional<QString>& status() const { return m_status; }

    // Starts the worker unless one runs; returns at once. The worker must answer within 5 s.
    void init();
    // An announcement, spoken only while announcements are on.
    void speak(const QString& text, bool urgent = false);
    // The test sentence of the spoken language, also while announcements are off.
    void preview();
    // Silences the engine and drops the waiting texts.
    void stop();
    // The named voice when installed, else the first voice of the language.
    std::optional<SpeechVoice> pickedVoice() const;
    // Silences and ends the worker, waiting at most 2 s for it; nothing is spoken afterwards.
    void dispose();

private:
    void post(const QString& text, bool urgent);
    SpeechRequest buildRequest(const QString& clampedText) const;
    void setStatus(const QString& status);

    void onAnswered();
    void onHandshakeTimeout();
    void onReady(const QList<SpeechVoice>& voices);
    void onUnavailable(const QString& reason);
    void onWorkerExited();
    void endWorker();

    Clock& m_clock;
    SpeechEngineFactory m_makeEngine;
    TtsSettings m_settings;
    QList<SpeechVoice> m_voices;
    std::optional<QString> m_status;

    std::unique_ptr<QThread> m_thread;
    SpeechWorker* m_worker = nullptr;  // lives on m_thread, freed when it ends
    std::unique_ptr<ClockTimer> m_handshake;
    bool m_portOpen = false;  // the worker has answered and takes texts
};

}  // namespace varnek
