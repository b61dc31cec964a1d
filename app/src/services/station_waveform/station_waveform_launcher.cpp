/*
 * Starts a child process for a station's waveform window, waits for the start to settle and then
 * writes the token to its standard input. Because an open is suspended during that wait, it takes
 * a generation number first and compares it afterwards; a newer open or a kill changes the number
 * and so overtakes it. The child becomes the current one only after this check, and its finished
 * handler cleans up and reports an early failure.
 */
#include "services/station_waveform/station_waveform_launcher.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "clock/clock.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "varnek.station_waveform.launcher")

// Settles true when the process has started, false when it cannot be started
// or goes away first.
std::shared_ptr<Deferred<bool>> startOutcome(QProcess* child) {
    auto outcome = Deferred<bool>::create();
    QObject::connect(child, &QProcess::started, child, [outcome] { outcome->resolve(true); });
    // Other process errors can come after a successful start, so they do not settle the outcome.
    QObject::connect(child, &QProcess::errorOccurred, child,
                     [outcome](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             outcome->resolve(false);
                         }
                     });
    // Covers a child deleted before it reported anything; without this the waiting open would not
    // resume.
    QObject::connect(child, &QObject::destroyed, [outcome] { outcome->resolve(false); });
    return outcome;
}

}  // namespace

// The clock is kept by reference, so one passed in must outlive the launcher.
StationWaveformLauncher::StationWaveformLauncher(QString executable, Clock* clock, QObject* parent)
    : QObject(parent),
      m_executable(std::move(executable)),
      m_clock(clock ? *clock : Clock::system()) {}

StationWaveformLauncher::~StationWaveformLauncher() = default;

StationWaveformLauncher& StationWaveformLauncher::instance() {
    static StationWaveformLauncher launcher;
    return launcher;
}

QCoro::Task<bool> StationWaveformLauncher::open(StationWaveformLaunchRequest request,
                                                QString token) {
    // Checked before anything is ended: a station without a waveform leaves a running child alone.
    if (!request.station.supportsWaveform()) {
        co_return false;
    }
    // The flag is already set while a child is starting, so this also overtakes an open that is
    // still waiting.
    if (m_childRunning) {
        kill();
    }
    m_childRunning = true;
    const qint64 generation = ++m_launchGeneration;
    const AliveGuard alive(this);

    QPointer<QProcess> child = new QProcess(this);
    child->setProgram(m_executable.isEmpty() ? QCoreApplication::applicationFilePath()
                                             : m_executable);
    child->setArguments(request.toArgs());
    // Whatever the child prints is read and dropped, so it never blocks on a full pipe.
    connect(child, &QProcess::readyReadStandardOutput, this, [this, process = child.data()] {
        Q_EMIT childOutput(process->readAllStandardOutput());
    });
    connect(child, &QProcess::readyReadStandardError, this, [this, process = child.data()] {
        Q_EMIT childOutput(process->readAllStandardError());
    });
    const qint64 startedAtMs = m_clock.monotonicMs();
    connect(child, &QProcess::finished, this,
            [this, process = child.data(), request, startedAtMs](int exitCode,
                                                                 QProcess::ExitStatus status) {
                // A replaced child can finish after its successor has taken over, and must not
                // clear the successor's state. A child ended by kill is no longer current either,
                // so its crash status is not reported as an early end.
                const bool current = m_currentChild == process;
                if (current) {
                    m_currentChild = nullptr;
                    m_childRunning = false;
                }
                const bool failed = status == QProcess::CrashExit || exitCode != 0;
                if (failed) {
                    qCWarning(lcLauncher).noquote()
                        << QStringLiteral("waveform window exit code: ") +
                               QString::number(exitCode);
                }
                process->deleteLater();
                if (current && failed && m_clock.monotonicMs() - startedAtMs < kEarlyExitMs) {
                    Q_EMIT childEndedEarly(request, exitCode);
                }
            });
    const std::shared_ptr<Deferred<bool>> started = startOutcome(child);
    child->start();
    const bool running = co_await started->wait();

    if (!alive || !child) {
        co_return false;
    }
    // For example, a first open holds generation 1; a second one kills (2) and takes 3, so the
    // first resumes with 1 and ends its own child.
    if (m_launchGeneration != generation) {
        // A newer open or a kill came while this one was starting.
        child->kill();
        // A process that did not start emits no finished signal, so the handler above will not
        // delete it.
        if (!running) {
            child->deleteLater();
        }
        co_return false;
    }
    if (!running) {
        const QString error = child->errorString();
        child->deleteLater();
        // No child is current at this point; the call clears the running flag.
        kill();
        qCWarning(lcLauncher).noquote() << QStringLiteral("waveform window start failed: ") + error;
        co_return false;
    }
    m_currentChild = child;
    // The token goes through the pipe only: never the command line, a file or a log.
    QByteArray line = token.toUtf8();
    line.append('\n');
    child->write(line);
    line.fill('\0');
    // Closing the channel gives the child an end of input after the token's line.
    child->closeWriteChannel();
    co_return true;
}

void StationWaveformLauncher::kill() {
    ++m_launchGeneration;
    // Detached before the kill, so the finished handler no longer finds this child current.
    const QPointer<QProcess> child = std::exchange(m_currentChild, nullptr);
    m_childRunning = false;
    if (child) {
        child->kill();
    }
}

}  // namespace varnek
