#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace varnek {

// Crash envelopes waiting on disk to be sent, so that a report written while
// the process goes down, or while the service is unreachable, is not lost.
// Oldest first; beyond the capacity the oldest are dropped.
class CrashOutbox {
public:
    static constexpr int kCapacity = 30;

    explicit CrashOutbox(QString folder);

    // Writes the envelope completely or not at all; answers the error text on failure.
    std::optional<QString> store(const QByteArray& envelope, qint64 capturedMs,
                                 const QString& eventId);
    // Paths of the waiting envelopes, oldest first.
    QStringList pending() const;
    std::optional<QByteArray> read(const QString& path) const;
    bool remove(const QString& path);

private:
    QString m_folder;
};

}  // namespace varnek
