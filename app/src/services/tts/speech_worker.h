#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

#include "platform/audio/speech_engine.h"

namespace varnek {

// The speech service's long-lived worker. It lives on its own thread, owns the engine there and
// takes copied commands: it speaks one text at a time, the next when the engine reports the
// previous one finished, and keeps at most kMaxWaiting texts waiting.
class SpeechWorker : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxWaiting = 6;

    explicit SpeechWorker(SpeechEngineFactory makeEngine);
    ~SpeechWorker() override;

    // First thing on the worker's thread: answers, then opens the engine and reports on it.
    void start();
    // An empty text is ignored. An urgent text silences the engine before it is spoken, but
    // waits its turn like any other.
    void speak(const SpeechRequest& request, bool urgent);
    // Silences the engine and drops every waiting text.
    void stop();
    // Stops, closes the engine and ends the thread's event loop.
    void shutDown();

Q_SIGNALS:
    void answered();
    void ready(const QList<SpeechVoice>& voices);
    void unavailable(const QString& reason);

private:
    struct Item {
        SpeechRequest request;
        bool urgent = false;
    };

    void pump();
    void onFinished();

    SpeechEngineFactory m_makeEngine;
    std::unique_ptr<SpeechEngine> m_engine;
    std::deque<Item> m_waiting;
    bool m_speaking = false;
};

}  // namespace varnek
