#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

namespace varnek {
class PluginRuntime;
}

namespace varnek::testing {

// Watches the UI loop while plugins run. Turns of the loop are counted by a chain of posted
// calls, each posting the next, which the loop runs in order with everything else posted: the
// runtime's reports between two of them are what one turn cost. A 16 ms heartbeat on the wall
// clock is timed beside it for the log; no test asserts on it.
class LoopHeartbeat : public QObject {
public:
    explicit LoopHeartbeat(PluginRuntime& runtime);

    int mostReportsInOneTurn() const { return m_mostReports; }
    qint64 latestBeatMs() const { return m_latestBeatMs; }

private:
    void turn();
    void beat();

    int m_reportsThisTurn = 0;
    int m_mostReports = 0;
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    qint64 m_latestBeatMs = 0;
};

}  // namespace varnek::testing
