/*
 * Uses a folder as a queue, with one file per envelope. The name starts with the capture time
 * padded to 15 digits, so 5000 ms and the id abc give "000000000005000-abc.envelope", and sorting
 * by name yields the sending order.
 */
#include "platform/crash/crash_outbox.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace varnek {

namespace {
constexpr QLatin1String kSuffix(".envelope");
}  // namespace

CrashOutbox::CrashOutbox(QString folder) : m_folder(std::move(folder)) {}

std::optional<QString> CrashOutbox::store(const QByteArray& envelope, qint64 capturedMs,
                                          const QString& eventId) {
    if (!QDir().mkpath(m_folder)) {
        return QStringLiteral("cannot create %1").arg(m_folder);
    }
    // The zero-padded capture time makes the name order the age order.
    const QString name =
        QStringLiteral("%1-%2").arg(capturedMs, 15, 10, QLatin1Char('0')).arg(eventId) + kSuffix;
    // The bytes reach the final name only in commit, so pending() does not list a half-written
    // envelope; leaving early discards them.
    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(envelope) != envelope.size() ||
        !file.commit()) {
        return file.errorString();
    }
    QStringList waiting = pending();
    while (waiting.size() > kCapacity) {
        // With 31 files the oldest one goes. The path leaves the list even when the removal fails,
        // so the loop ends.
        QFile::remove(waiting.takeFirst());
    }
    return std::nullopt;
}

QStringList CrashOutbox::pending() const {
    const QDir dir(m_folder);
    QStringList paths;
    for (const QString& name :
         dir.entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name)) {
        paths.push_back(dir.filePath(name));
    }
    return paths;
}

std::optional<QByteArray> CrashOutbox::read(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool CrashOutbox::remove(const QString& path) {
    return QFile::remove(path);
}

}  // namespace varnek
