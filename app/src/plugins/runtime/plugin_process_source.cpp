#include "plugins/runtime/plugin_process_source.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>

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

qsizetype lineEnd(const QByteArray& buffer, qsizetype from) {
    for (qsizetype i = from; i < buffer.size(); ++i) {
        if (buffer[i] == '\n' || buffer[i] == '\r') {
            return i;
        }
    }
    return -1;
}

}  // namespace

PluginProcessSource::PluginProcessSource(Handlers handlers)
    : m_handlers(std::move(handlers)), m_process(new QProcess(this)) {
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &PluginProcessSource::takeTurn);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &PluginProcessSource::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &PluginProcessSource::readErrors);
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                killGroup();  // what the program left running goes with it
                if (m_stopping) {
                    return;
                }
                readOutput();
                readErrors();
                m_output.append('\n');  // a last line without its line break
                if (status == QProcess::CrashExit) {
                    m_end = QStringLiteral("子进程异常结束：信号 ") + QString::number(exitCode);
                } else if (exitCode != 0) {
                    m_end = QStringLiteral("子进程退出，退出码 ") + QString::number(exitCode);
                } else {
                    m_end = QString();
                }
                askForTurn();
            });
}

PluginProcessSource::~PluginProcessSource() {
    m_stopping = true;
    killGroup();
}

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

QCoro::Task<void> PluginProcessSource::start(QString program, QStringList arguments,
                                             QString folder) {
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(folder);
    m_process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_process->setChildProcessModifier([] {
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
            if (e == QProcess::FailedToStart) {
                started->fail(std::make_exception_ptr(PluginTransportError(
                    QStringLiteral("子进程无法启动：") + m_process->errorString())));
            }
        });
    const AliveGuard alive(this);
    m_process->start(QIODevice::ReadWrite);
    co_await started->wait();
    if (alive) {
        disconnect(onStarted);
        disconnect(onFailed);
        m_groupId = m_process->processId();
    }
}

void PluginProcessSource::tick() {
    if (m_stopping || m_process->state() != QProcess::Running ||
        m_process->bytesToWrite() > kMaxQueuedTickBytes) {
        return;
    }
    m_process->write(kTickLine);
}

QCoro::Task<void> PluginProcessSource::stop() {
    m_stopping = true;
    killGroup();
    if (m_process->state() == QProcess::NotRunning) {
        co_return;
    }
    const auto reaped = Deferred<void>::create();
    connect(m_process, &QProcess::finished, this, [reaped] { reaped->resolve(); });
    connect(this, &QObject::destroyed, [reaped] { reaped->resolve(); });
    co_await reaped->wait();
}

void PluginProcessSource::kill() {
    m_stopping = true;
    killGroup();
}

void PluginProcessSource::killGroup() {
    if (m_groupId > 0) {
        ::kill(static_cast<pid_t>(-m_groupId), SIGKILL);
    }
}

void PluginProcessSource::readOutput() {
    if (m_stopping) {
        return;
    }
    m_output += m_process->readAllStandardOutput();
    afterRead();
}

void PluginProcessSource::readErrors() {
    if (m_stopping) {
        return;
    }
    m_errors += m_process->readAllStandardError();
    afterRead();
}

void PluginProcessSource::afterRead() {
    if (m_output.size() + m_errors.size() <= kMaxUnreadBytes) {
        askForTurn();
        return;
    }
    m_stopping = true;
    killGroup();
    m_output.clear();
    m_errors.clear();
    m_handlers.stopped(QStringLiteral("插件输出过多，已停止"));
}

void PluginProcessSource::askForTurn() {
    if (!m_turn.isActive()) {
        m_turn.start();
    }
}

void PluginProcessSource::takeTurn() {
    int budget = kLinesPerTurn;
    const bool outputLeft = takeLines(m_output, m_skippingOutput, false, budget);
    const bool errorsLeft = takeLines(m_errors, m_skippingErrors, true, budget);
    if (m_stopping) {
        return;
    }
    if (outputLeft || errorsLeft) {
        askForTurn();
    } else if (m_end) {
        const QString end = *std::exchange(m_end, QString());
        if (!end.isEmpty()) {
            m_handlers.stopped(end);
        }
    }
}

bool PluginProcessSource::takeLines(QByteArray& buffer, bool& skipping, bool errors, int& budget) {
    // Lines are cut off the front once, at the end: a chunk of many short lines stays linear.
    qsizetype start = 0;
    const auto dropTaken = qScopeGuard([&] { buffer.remove(0, start); });
    while (!m_stopping) {
        if (budget == 0) {
            return lineEnd(buffer, start) >= 0;
        }
        const qsizetype end = lineEnd(buffer, start);
        if (end < 0) {
            if (buffer.size() - start > kMaxLineBytes) {
                if (!skipping && !errors) {
                    m_handlers.failure(QStringLiteral("子进程输出行超过 1 MB 上限"));
                }
                skipping = true;
                start = buffer.size();
            }
            return false;
        }
        const QByteArray line = buffer.sliced(start, end - start);
        start = end + 1;
        --budget;
        if (std::exchange(skipping, false)) {
            continue;  // the tail of a line that was too long
        }
        if (line.size() > kMaxLineBytes) {
            if (!errors) {
                m_handlers.failure(QStringLiteral("子进程输出行超过 1 MB 上限"));
            }
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(line);
        if (decoder.hasError()) {
            if (!errors) {
                m_handlers.failure(QStringLiteral("子进程输出不是有效的 UTF-8"));
            }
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
