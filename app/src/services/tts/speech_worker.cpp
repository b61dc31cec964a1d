/*
 * Feeds a speech engine one request at a time from a bounded queue. Both speak and onFinished go
 * through pump, which hands over the next request only while m_speaking is false.
 */
#include "services/tts/speech_worker.h"

#include <QThread>

#include <utility>

namespace varnek {

SpeechWorker::SpeechWorker(SpeechEngineFactory makeEngine) : m_makeEngine(std::move(makeEngine)) {}

SpeechWorker::~SpeechWorker() = default;

void SpeechWorker::start() {
    Q_EMIT answered();
    m_engine = m_makeEngine();
    if (!m_engine->available()) {
        Q_EMIT unavailable(m_engine->failure());
        // With no engine, later calls to speak return at once and nothing queues up.
        m_engine.reset();
        return;
    }
    connect(m_engine.get(), &SpeechEngine::finished, this, &SpeechWorker::onFinished);
    Q_EMIT ready(m_engine->voices());
}

void SpeechWorker::speak(const SpeechRequest& request, bool urgent) {
    if (request.text.isEmpty() || !m_engine) {
        return;
    }
    m_waiting.push_back(Item{request, urgent});
    // The oldest text gives way: a seventh waiting text pushes out the first of the six.
    while (m_waiting.size() > kMaxWaiting) {
        m_waiting.pop_front();
    }
    pump();
}

void SpeechWorker::stop() {
    m_waiting.clear();
    // Cleared here so that the next speak starts at once instead of waiting for a finished signal.
    m_speaking = false;
    if (m_engine) {
        m_engine->purge();
    }
}

void SpeechWorker::shutDown() {
    stop();
    m_engine.reset();
    QThread::currentThread()->quit();
}

void SpeechWorker::pump() {
    if (m_speaking || m_waiting.empty()) {
        return;
    }
    const Item next = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_speaking = true;
    m_engine->speak(next.request, next.urgent);
}

void SpeechWorker::onFinished() {
    m_speaking = false;
    pump();
}

}  // namespace varnek
