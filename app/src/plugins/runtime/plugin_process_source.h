#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

// A plugin's program, supervised: started without a shell in its own process group (so that
// whatever it starts in turn goes with it), its output read in lines with hard limits, killed
// with its whole group and reaped without blocking the UI loop.
class PluginProcessSource : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxLineBytes = 1024 * 1024;
    static constexpr qint64 kMaxUnreadBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxQueuedTickBytes = 64 * 1024;
    // Lines cut per turn of the UI loop: output is kept as it came until then, so a program
    // that talks fast costs the loop a few lines at a time and its memory a bounded buffer.
    static constexpr int kLinesPerTurn = 32;

    struct Handlers {
        std::function<void(const QString& line)> line;     // a non-blank line of output
        std::function<void(const QString& line)> warning;  // a non-blank line of errors
        std::function<void(const QString& text)> failure;  // the program keeps running
        std::function<void(const QString& text)> stopped;  // the program is gone
    };

    explicit PluginProcessSource(Handlers handlers);
    ~PluginProcessSource() override;

    // The program to run: a command with a separator lies in the plugin's folder (links
    // resolved), a bare name is looked up in PATH. Fails with PluginTransportError.
    static QString resolveProgram(const QString& command, const QString& pluginFolder);

    // Starts the program in the folder; fails with PluginTransportError when it cannot start.
    QCoro::Task<void> start(QString program, QStringList arguments, QString folder);
    // Writes one tick line, unless earlier ticks are still unread past 64 KiB.
    void tick();
    // Tick bytes the program has not taken yet, beyond what the pipe holds.
    qint64 queuedTickBytes() const { return m_process->bytesToWrite(); }
    // Kills the whole process group and waits, on the loop, until the program is reaped.
    QCoro::Task<void> stop();
    // Kills the whole process group now; the loop reaps the program later. Nothing more is
    // reported.
    void kill();

private:
    void readOutput();
    void readErrors();
    // Stops a program whose unread output passed the limit; else asks for a turn.
    void afterRead();
    void askForTurn();
    // Hands on the lines of one turn, and the program's end once all its lines are handed on.
    void takeTurn();
    void killGroup();
    // Splits complete lines off the buffer, budget lines at most; a line over the limit is
    // dropped whole. True when the budget ran out first.
    bool takeLines(QByteArray& buffer, bool& skipping, bool errors, int& budget);

    Handlers m_handlers;
    QProcess* m_process;  // a child; deleted once reaped
    qint64 m_groupId = 0;
    bool m_stopping = false;
    QByteArray m_output;
    QByteArray m_errors;
    bool m_skippingOutput = false;
    bool m_skippingErrors = false;
    // A zero timer, not a posted call: the loop's other timers keep their turns meanwhile.
    QTimer m_turn;
    // Why the program ended, reported after its last line; empty for a clean exit.
    std::optional<QString> m_end;
};

}  // namespace varnek
