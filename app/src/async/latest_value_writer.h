#pragma once

#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

private:
    // A caller waiting while another caller's loop writes.
    struct Waiter {
        quint64 generation;
        std::shared_ptr<QPromise<Failure>> outcome;
    };

    std::optional<Write> m_pending;
    quint64 m_requested = 0;  // generation of the newest request
    // Each told once, when a write covers its generation; a waiter never waits twice,
    // so no wait is set up again while the wake-up of the last one is still running.
    std::vector<Waiter> m_waiters;
    bool m_writing = false;
};

}  // namespace varnek
