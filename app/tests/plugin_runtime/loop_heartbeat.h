#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

namespace varnek {
class PluginRuntime;
}

namespace varnek::testing {

// Watches the UI loop while plugins run. Turns of the loop are counted by a zero timer, which
// the loop fires once a turn with its other timers: the runtime's reports between two firings
// are what one turn cost. A 16 ms heartbeat is timed
// beside it for the log; no test asserts on times.
class LoopHeartbeat : public QObject {
public:
    explicit LoopHeartbeat(PluginRuntime& runtime);

    int mostReportsInOneTurn() const { return m_mostReports; }
    // How late the heartbeat came at worst, and the most CPU time the UI thread spent between
    // two beats (the lateness without the time a loaded machine kept the thread off a core).
    qint64 latestBeatMs() const { return m_latestBeatMs; }
    qint64 mostWorkBetweenBeatsMs() const { return m_mostWorkUs / 1000; }

private:
    void turn();
    void beat();

    int m_reportsThisTurn = 0;
    int m_mostReports = 0;
    QTimer m_turn;
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    qint64 m_latestBeatMs = 0;
    qint64 m_workAtBeatUs = 0;
    qint64 m_mostWorkUs = 0;
};

}  // namespace varnek::testing
