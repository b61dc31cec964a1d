/*
 * Lets a test watch and steer a speech engine that may live on another thread. The engine
 * registers itself in the script when made and logs what it is told to speak; the test reads that
 * log and posts calls back to the engine. The script's mutex guards what the two share.
 */
#include "support/fakes/scripted_speech_engine.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace varnek::testing {

QStringList EngineScript::spokenTexts() const {
    QMutexLocker lock(&mutex);
    QStringList texts;
    for (const SpeechRequest& request : spoken) {
        texts.append(request.text);
    }
    return texts;
}

QList<bool> EngineScript::urgentFlags() const {
    QMutexLocker lock(&mutex);
    return urgent;
}

int EngineScript::purgeCount() const {
    QMutexLocker lock(&mutex);
    return purges;
}

void EngineScript::finishCurrent() {
    QMutexLocker lock(&mutex);
    ScriptedEngine* const current = engine;
    // Queued, so that reportFinished runs on the engine's thread. The lock stays held while
    // posting because the destructor takes it too, so a registered engine cannot go away in
    // between.
    QMetaObject::invokeMethod(
        current, [current] { current->reportFinished(); }, Qt::QueuedConnection);
}

void EngineScript::drain() const {
    ScriptedEngine* current = nullptr;
    {
        QMutexLocker lock(&mutex);
        current = engine;
    }
    // Not under the lock: the engine takes it while it handles what was queued before.
    if (current != nullptr) {
        // Returns once the engine's thread has handled what was queued before; called on that
        // thread itself, it would deadlock.
        QMetaObject::invokeMethod(
            current, [] {}, Qt::BlockingQueuedConnection);
    }
}

SpeechEngineFactory EngineScript::factory() {
    // The lambda holds a bare this, so the script must outlive the factory and its engines.
    return [this] { return std::make_unique<ScriptedEngine>(*this); };
}

ScriptedEngine::ScriptedEngine(EngineScript& script) : m_script(script) {
    QMutexLocker lock(&m_script.mutex);
    m_script.engine = this;
}

ScriptedEngine::~ScriptedEngine() {
    QMutexLocker lock(&m_script.mutex);
    m_script.engine = nullptr;
    m_script.endedOnItsThread = QThread::currentThread() != qApp->thread();
}

void ScriptedEngine::speak(const SpeechRequest& request, bool urgent) {
    QMutexLocker lock(&m_script.mutex);
    // An urgent request counts as a purge as well, so purgeCount() covers both these and the
    // direct calls to purge().
    if (urgent) {
        ++m_script.purges;
    }
    m_script.spoken.append(request);
    m_script.urgent.append(urgent);
}

void ScriptedEngine::purge() {
    QMutexLocker lock(&m_script.mutex);
    ++m_script.purges;
}

}  // namespace varnek::testing
