#include "services/station_waveform/station_waveform_launcher.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

#include "io/deferred.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "varnek.station_waveform.launcher")

// Settles true when the process has started, false when it cannot be started
// or goes away first.
std::shared_ptr<Deferred<bool>> startOutcome(QProcess* child) {
    auto outcome = Deferred<bool>::create();
    QObject::connect(child, &QProcess::started, child, [outcome] { outcome->resolve(true); });
    QObject::connect(child, &QProcess::errorOccurred, child,
                     [outcome](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             outcome->resolve(false);
                         }
                     });
    QObject::connect(child, &QObject::destroyed, [outcome] { outcome->resolve(false); });
    return outcome;
}

}  // namespace

StationWaveformLauncher::StationWaveformLauncher(QString executable, QObject* parent)
    : QObject(parent), m_executable(std::move(executable)) {}

StationWaveformLauncher::~StationWaveformLauncher() = default;

StationWaveformLauncher& StationWaveformLauncher::instance() {
    static StationWaveformLauncher launcher;
    return launcher;
}

QCoro::Task<bool> StationWaveformLauncher::open(StationWaveformLaunchRequest request,
                                                QString token) {
    if (!request.station.supportsWaveform()) {
        co_return false;
    }
    if (m_childRunning) {
        kill();
    }
    m_childRunning = true;
    const qint64 generation = ++m_launchGeneration;
    const QPointer<StationWaveformLauncher> self(this);

    QPointer<QProcess> child = new QProcess(this);
    child->setProgram(m_executable.isEmpty() ? QCoreApplication::applicationFilePath()
                                             : m_executable);
    child->setArguments(request.toArgs());
    // Whatever the child prints is read and dropped, so it never blocks on a full pipe.
    connect(child, &QProcess::readyReadStandardOutput, child,
            [process = child.data()] { process->readAllStandardOutput(); });
    connect(child, &QProcess::readyReadStandardError, child,
            [process = child.data()] { process->readAllStandardError(); });
    connect(child, &QProcess::finished, this,
            [this, process = child.data()](int exitCode, QProcess::ExitStatus status) {
                if (m_currentChild == process) {
                    m_currentChild = nullptr;
                    m_childRunning = false;
                }
                if (status == QProcess::CrashExit || exitCode != 0) {
                    qCWarning(lcLauncher).noquote()
                        << QStringLiteral("waveform window exit code: ") +
                               QString::number(exitCode);
                }
                process->deleteLater();
            });
    const std::shared_ptr<Deferred<bool>> started = startOutcome(child);
    child->start();
    const bool running = co_await started->wait();

    if (!self || !child) {
        co_return false;
    }
    if (m_launchGeneration != generation) {
        // A newer open or a kill came while this one was starting.
        child->kill();
        if (!running) {
            child->deleteLater();
        }
        co_return false;
    }
    if (!running) {
        const QString error = child->errorString();
        child->deleteLater();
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
    child->closeWriteChannel();
    co_return true;
}

void StationWaveformLauncher::kill() {
    ++m_launchGeneration;
    const QPointer<QProcess> child = std::exchange(m_currentChild, nullptr);
    m_childRunning = false;
    if (child) {
        child->kill();
    }
}

}  // namespace varnek
