/*
 * Starts a plugin's program, reads its output and errors as lines, and passes them to the handlers
 * on the UI loop until the program ends or is killed. Data on either pipe asks for a turn;
 * takeTurn hands on lines within one shared budget, then resumes a pipe that has no whole line
 * left. After an exit the leftovers go through the same turns, so the reason for the end follows
 * the last line. Handlers may destroy the source, so an AliveGuard is checked before members are
 * touched again. m_stopping silences further reports.
 */
#include "plugins/runtime/plugin_process_source.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "plugins/manifest/plugin_manifest.h"
#include "plugins/runtime/plugin_file_source.h"
#include "plugins/runtime/plugin_payload.h"

namespace varnek {

namespace {

const QByteArray kTickLine = QByteArrayLiteral("{\"type\":\"tick\"}\n");

}  // namespace

PluginProcessSource::PluginProcessSource(Handlers handlers)
    : m_handlers(std::move(handlers)),
      m_process(new QProcess(this)),
      m_output(kMaxLineBytes, [this] { askForTurn(); }),
      m_errors(kMaxLineBytes, [this] { askForTurn(); }) {
    // Single shot with a zero interval: requests made before the timer fires merge into one turn.
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &PluginProcessSource::takeTurn);
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                killGroup();  // what the program left running goes with it
                // stop() and kill() have closed the pipes by then, and nothing more may be
                // reported.
                if (m_stopping) {
                    return;
                }
                // Only what the program left behind is read now; a process it let loose
                // that still writes is no reason to wait.
                m_output.drainAndClose(kMaxLeftBytes);
                m_errors.drainAndClose(kMaxLeftBytes);
                // A last line without its line break.
                m_output.lines().append("\n");
                // A stream that already ended with a line break gets an empty line here, which
                // takeLines skips as blank.
                m_errors.lines().append("\n");
                if (status == QProcess::CrashExit) {
                    m_end = QStringLiteral("子进程异常结束：信号 ") + QString::number(exitCode);
                } else if (exitCode != 0) {
                    m_end = QStringLiteral("子进程退出，退出码 ") + QString::number(exitCode);
                } else {
                    // Set but empty: the end is known, yet takeTurn has nothing to report.
                    m_end = QString();
                }
                // drainAndClose does not call the arrival callback, so the leftover lines and
                // m_end need a turn asked for here.
                askForTurn();
            });
}

// Kills the group without the wait that stop() offers; the pipes close in their own destructors.
PluginProcessSource::~PluginProcessSource() {
    m_stopping = true;
    killGroup();
}

// Checks the path twice: as text before the disk is looked at, then by its canonical form, since a
// link inside the folder may point out of it. With folder /p, "bin/run" becomes /p/bin/run; if
// that is a link to /usr/bin/env, the canonical path lies outside /p and is refused. A backslash
// counts as a separator too, so such a name is not looked up in PATH.
QString PluginProcessSource::resolveProgram(const QString& command, const QString& pluginFolder) {
    if (!command.contains(u'/') && !command.contains(u'\\')) {
        const QString found = QStandardPaths::findExecutable(command);
        if (found.isEmpty()) {
            throw PluginTransportError(QStringLiteral("找不到程序：") + command);
        }
        return found;
    }
    const QString unsafe = QStringLiteral("transport.command 路径不安全");
    if (PluginManifest::isUnsafeRelativePath(command)) {
        throw PluginTransportError(unsafe);
    }
    const QFileInfo info(QDir(pluginFolder).filePath(command));
    // Must come before canonicalFilePath, which gives an empty string for a file that does not
    // exist.
    if (!info.exists()) {
        throw PluginTransportError(QStringLiteral("找不到程序：") + info.filePath());
    }
    const QString real = info.canonicalFilePath();
    if (!plugin_file_source::liesIn(real, QFileInfo(pluginFolder).canonicalFilePath())) {
        throw PluginTransportError(unsafe);
    }
    if (!QFileInfo(real).isFile() || !QFileInfo(real).isExecutable()) {
        throw PluginTransportError(QStringLiteral("程序不可执行：") + info.filePath());
    }
    return real;
}

// The arguments are taken by value because a coroutine's reference parameters could dangle once it
// suspends. The pipes must be open before the fork, and reading starts only after the program has
// started.
QCoro::Task<void> PluginProcessSource::start(QString program, QStringList arguments,
                                             QString folder) {
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(folder);
    m_process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    if (!m_output.open() || !m_errors.open()) {
        throw PluginTransportError(QStringLiteral("子进程无法启动：") +
                                   QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Output goes to pipes of our own, read as fast as it is handled, not as fast as it comes.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Plain numbers are captured by value: the modifier runs in the forked child, which has its
    // own copies of these descriptors.
    const int outputEnd = m_output.writeEnd();
    const int errorsEnd = m_errors.writeEnd();
    m_process->setChildProcessModifier([outputEnd, errorsEnd] {
        if (::dup2(outputEnd, STDOUT_FILENO) < 0 || ::dup2(errorsEnd, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        // A group of its own, so one signal ends everything it started.
        ::setsid();
#ifdef __linux__
        // Nor does it outlive the program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    const auto started = Deferred<void>::create();
    const QMetaObject::Connection onStarted =
        connect(m_process, &QProcess::started, this, [started] { started->resolve(); });
    const QMetaObject::Connection onFailed = connect(
        m_process, &QProcess::errorOccurred, this, [this, started](QProcess::ProcessError e) {
            // Other process errors can come from a program that did start, so they must not fail
            // the start.
            if (e == QProcess::FailedToStart) {
                started->fail(std::make_exception_ptr(PluginTransportError(
                    QStringLiteral("子进程无法启动：") + m_process->errorString())));
            }
        });
    const AliveGuard alive(this);
    m_process->start(QIODevice::ReadWrite);
    // The program holds its ends now, or never will: the stream ends when the program's do.
    m_output.closeWriteEnd();
    m_errors.closeWriteEnd();
    co_await started->wait();
    // The source may have been destroyed during the wait; then no member may be touched.
    if (alive) {
        disconnect(onStarted);
        disconnect(onFailed);
        // setsid made the child the leader of a new group, so its process id is also the group's
        // id.
        m_groupId = m_process->processId();
        m_output.resume();
        m_errors.resume();
    }
}

void PluginProcessSource::tick() {
    // A tick line is 16 bytes, so 4096 queued ticks are exactly 65536 bytes. The test is "greater
    // than", so one more is still written, and at 65552 bytes further ticks are skipped until the
    // program reads.
    if (m_stopping || m_process->state() != QProcess::Running ||
        m_process->bytesToWrite() > kMaxQueuedTickBytes) {
        return;
    }
    m_process->write(kTickLine);
}

QCoro::Task<void> PluginProcessSource::stop() {
    // Set before the kill, so that the finished handler reports nothing.
    m_stopping = true;
    killGroup();
    closePipes();
    if (m_process->state() == QProcess::NotRunning) {
        co_return;
    }
    const auto reaped = Deferred<void>::create();
    connect(m_process, &QProcess::finished, this, [reaped] { reaped->resolve(); });
    // Connected without a receiver, so the waiting caller is also released if the source is
    // destroyed before the program is reaped. Nothing after the wait touches the source.
    connect(this, &QObject::destroyed, [reaped] { reaped->resolve(); });
    co_await reaped->wait();
}

void PluginProcessSource::kill() {
    m_stopping = true;
    killGroup();
    closePipes();
}

void PluginProcessSource::killGroup() {
    // A negative id signals the whole group. Zero means no start has completed, and kill(0) would
    // hit the application's own group.
    if (m_groupId > 0) {
        ::kill(static_cast<pid_t>(-m_groupId), SIGKILL);
    }
}

void PluginProcessSource::closePipes() {
    m_output.close();
    m_errors.close();
}

void PluginProcessSource::askForTurn() {
    if (!m_turn.isActive()) {
        m_turn.start();
    }
}

// Output goes first and errors get what remains of the same budget. After every handler call both
// checks are needed: the source may be gone, or still alive but stopped.
void PluginProcessSource::takeTurn() {
    const AliveGuard alive(this);
    PluginTurnBudget budget;
    const bool outputLeft = takeLines(m_output, false, budget);
    if (!alive || m_stopping) {
        return;
    }
    const bool errorsLeft = takeLines(m_errors, true, budget);
    if (!alive || m_stopping) {
        return;
    }
    if (m_handlers.turnTaken) {
        m_handlers.turnTaken();
        if (!alive || m_stopping) {
            return;
        }
    }
    // A pipe with whole lines waiting is not resumed, which is what makes a fast program block on
    // its full pipe. On an ended pipe resume() does nothing.
    if (!outputLeft) {
        m_output.resume();
    }
    if (!errorsLeft) {
        m_errors.resume();
    }
    if (outputLeft || errorsLeft) {
        askForTurn();
    } else if (m_end) {
        // The text is moved to a local first, as the handler may destroy the source. m_end stays
        // set but empty, so a later turn does not report the end again.
        const QString end = *std::exchange(m_end, QString());
        if (!end.isEmpty()) {
            m_handlers.stopped(end);
        }
    }
}

// With 40 short lines waiting and time to spare, 32 are taken, the budget is spent and the result
// is true; the next turn takes the other 8.
bool PluginProcessSource::takeLines(PluginOutputPipe& pipe, bool errors, PluginTurnBudget& budget) {
    PluginOutputLines& lines = pipe.lines();
    // A handler may end this source: then the guard is the last to touch it.
    const AliveGuard alive(this);
    // Bad lines on the error stream are dropped without a report.
    const auto failure = [&](const QString& text) {
        if (!errors) {
            m_handlers.failure(text);
        }
    };
    while (alive && !m_stopping) {
        if (budget.spent()) {
            return lines.hasLine();
        }
        const std::optional<PluginOutputLines::Line> line = lines.take();
        if (!line) {
            return false;
        }
        // Charged before the checks below, so dropped and blank lines use up the turn as well.
        budget.spend(line->bytes.size());
        if (line->tooLong) {
            failure(QStringLiteral("子进程输出行超过 1 MB 上限"));
            continue;
        }
        // A new decoder for each line keeps invalid bytes in one line from affecting the next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(line->bytes);
        if (decoder.hasError()) {
            failure(QStringLiteral("子进程输出不是有效的 UTF-8"));
            continue;
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        if (errors) {
            m_handlers.warning(text);
        } else {
            m_handlers.line(text);
        }
    }
    return false;
}

}  // namespace varnek
