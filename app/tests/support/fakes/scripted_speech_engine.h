#pragma once

#include <QList>
#include <QMutex>
#include <QStringList>

#include "platform/audio/speech_engine.h"

namespace varnek::testing {

class ScriptedEngine;

// What the scripted engine was told, shared between the speech worker's thread and the test.
struct EngineScript {
    QList<SpeechVoice> voices;
    QString failure;  // not empty: the engine does not open

    mutable QMutex mutex;
    QList<SpeechRequest> spoken;
    QList<bool> urgent;
    int purges = 0;
    bool endedOnItsThread = false;
    ScriptedEngine* engine = nullptr;

    QStringList spokenTexts() const;
    QList<bool> urgentFlags() const;
    int purgeCount() const;
    // The engine reports, on its own thread, that the current text has been spoken.
    void finishCurrent();
    // Returns once the worker's thread has handled everything sent to it before the call, so a
    // test can tell that nothing more will be spoken without waiting on the wall clock.
    void drain() const;
    // Makes engines that report to this script.
    SpeechEngineFactory factory();
};

// An engine behind our speech layer whose speaking ends only when the test says so.
class ScriptedEngine final : public SpeechEngine {
public:
    explicit ScriptedEngine(EngineScript& script);
    ~ScriptedEngine() override;

    bool available() const override { return m_script.failure.isEmpty(); }
    QString failure() const override { return m_script.failure; }
    QList<SpeechVoice> voices() const override { return m_script.voices; }
    void speak(const SpeechRequest& request, bool urgent) override;
    void purge() override;
    void reportFinished() { Q_EMIT finished(); }

private:
    EngineScript& m_script;
};

}  // namespace varnek::testing
