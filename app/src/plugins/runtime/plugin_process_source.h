#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "plugins/runtime/plugin_output_pipe.h"
#include "plugins/runtime/plugin_turn_budget.h"

namespace varnek {

// A plugin's program, supervised: started without a shell in its own process group (so that
// whatever it starts in turn goes with it), its output read in lines with hard limits, killed
// with its whole group and reaped without blocking the UI loop. Its output is read only as fast
// as its lines are handed on, a few per turn of the UI loop: a program that writes faster
// waits on its pipe, and no line is lost or handed on out of order.
class PluginProcessSource : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxLineBytes = 1024 * 1024;
    static constexpr qint64 kMaxQueuedTickBytes = 64 * 1024;
    // What a program that ended may have left in its pipes is taken up to this much.
    static constexpr qint64 kMaxLeftBytes = 4 * 1024 * 1024;

    struct Handlers {
        // Each is called in the order the program wrote; any of them may end the source.
        std::function<void(const QString& line)> line;     // a non-blank line of output
        std::function<void(const QString& line)> warning;  // a non-blank line of errors
        std::function<void(const QString& text)> failure;  // the program keeps running
        std::function<void(const QString& text)> stopped;  // the program is gone
        std::function<void()> turnTaken{};  // after the lines of one turn, when given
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
    void askForTurn();
    // Hands on the lines of one turn, reads on where no whole line is left, and reports the
    // program's end once all its lines are handed on.
    void takeTurn();
    void killGroup();
    void closePipes();
    // Hands on the pipe's whole lines within the budget; a line over the limit is dropped whole.
    // True when a line is left for a later turn.
    bool takeLines(PluginOutputPipe& pipe, bool errors, PluginTurnBudget& budget);

    Handlers m_handlers;
    QProcess* m_process;  // a child; deleted once reaped
    qint64 m_groupId = 0;
    bool m_stopping = false;
    PluginOutputPipe m_output;
    PluginOutputPipe m_errors;
    // A zero timer, not a posted call: the loop's other timers keep their turns meanwhile.
    QTimer m_turn;
    // Why the program ended, reported after its last line; empty for a clean exit.
    std::optional<QString> m_end;
};

}  // namespace varnek
