/*
 * Finds the identifier the operating system keeps for this machine, by a route chosen at compile
 * time. On Windows a registry query runs as a child process, awaited without blocking the event
 * loop, and its text output is parsed; on Linux small files are read directly. Failures along
 * either route end as an empty optional, so callers have one case to handle.
 */
#include "platform/machine_id.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>

#include <qcoro/qcorosignal.h>

namespace varnek::machine_id {

QCoro::Task<std::optional<QString>> read() {
#if defined(Q_OS_WIN)
    co_return co_await queryMachineGuid(QStringLiteral("reg"));
#elif defined(Q_OS_LINUX)
    // Order matters: the second file is opened only when the first is unreadable or blank.
    co_return readFirstIdFile(
        {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")});
#else
    co_return std::nullopt;
#endif
}

QCoro::Task<std::optional<QString>> queryMachineGuid(QString regProgram) {
    // A program that cannot start reports no end, so only one that exists is run.
    const QString program = QStandardPaths::findExecutable(regProgram);
    if (program.isEmpty()) {
        co_return std::nullopt;
    }
    // The query answers at once; a hung command must not hold the identity back forever.
    constexpr std::chrono::seconds kTimeout{10};
    QProcess process;
    process.start(program, {QStringLiteral("query"),
                            QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Cryptography"),
                            QStringLiteral("/v"), QStringLiteral("MachineGuid")});
    // A start that has already failed is answered at once instead of after the full timeout. An
    // empty result from the wait means that the ten seconds ran out.
    if (process.state() == QProcess::NotRunning ||
        !co_await qCoro(&process, &QProcess::finished, kTimeout)) {
        co_return std::nullopt;  // a process still running is killed as it goes out of scope
    }
    // A crash is tested apart from the exit code, which is meaningful only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        co_return std::nullopt;
    }
    co_return parseRegQueryOutput(QString::fromLocal8Bit(process.readAllStandardOutput()));
}

std::optional<QString> parseRegQueryOutput(const QString& output) {
    // Column spacing may vary, hence \s+. A line "MachineGuid    REG_SZ    {12ab}" captures
    // "{12ab}", which leaves here as "12ab".
    static const QRegularExpression pattern(QStringLiteral(R"(MachineGuid\s+REG_SZ\s+(\S+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(output);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString guid = match.captured(1);
    guid.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    guid = guid.trimmed();
    // A value of bare braces, "{}", is empty by now and counts as no identifier.
    if (guid.isEmpty()) {
        return std::nullopt;
    }
    return guid;
}

std::optional<QString> readFirstIdFile(const QStringList& paths) {
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // Trimming comes before the emptiness test, so a file holding just a newline is passed
        // over.
        const QString id = QString::fromUtf8(file.readAll()).trimmed();
        if (!id.isEmpty()) {
            return id;
        }
    }
    return std::nullopt;
}

}  // namespace varnek::machine_id
