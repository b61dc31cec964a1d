#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

// Writes one target (a file) one write at a time. While a write runs, only the
// newest waiting request is kept: requests in between are superseded, and each
// caller's wait ends once its own value or a newer one has been written, with
// the outcome of that write.
class LatestValueWriter : public QObject {
    Q_OBJECT
public:
    // Why a write failed; none when the value was written.
    using Failure = std::optional<QString>;
    // A complete write of one value; it answers its failure instead of throwing.
    using Write = std::function<QCoro::Task<Failure>()>;

    // The process-wide writer of a target, so that every writer of a file shares it.
    static LatestValueWriter& forTarget(const QString& target);

    // The outcome of the write that stored this value or a newer one.
    QCoro::Task<Failure> submit(Write write);

Q_SIGNALS:
    void written();

private:
    std::optional<Write> m_pending;
    quint64 m_requested = 0;  // generation of the newest request
    quint64 m_written = 0;    // newest generation whose value, or a newer one, is written
    Failure m_lastFailure;    // outcome of the newest finished write
    bool m_writing = false;
};

}  // namespace varnek
