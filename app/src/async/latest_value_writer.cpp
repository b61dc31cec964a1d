/*
 * Lets the first submit() that finds no write running become the writer: it drains m_pending in a
 * loop, while later callers only replace m_pending and wait on a promise that this loop finishes.
 * The shared members have no lock, so all calls for one target belong on one thread.
 */
#include "async/latest_value_writer.h"

#include <QHash>

#include <algorithm>
#include <memory>

#include <qcoro/qcorofuture.h>

namespace varnek {

LatestValueWriter& LatestValueWriter::forTarget(const QString& target) {
    // Writers live for the process: a waiting caller may still be attached to one.
    static QHash<QString, std::shared_ptr<LatestValueWriter>> writers;
    std::shared_ptr<LatestValueWriter>& writer = writers[target];
    if (!writer) {
        writer = std::make_shared<LatestValueWriter>();
    }
    return *writer;
}

QCoro::Task<LatestValueWriter::Failure> LatestValueWriter::submit(Write write) {
    const quint64 generation = ++m_requested;
    m_pending = std::move(write);
    if (m_writing) {
        auto outcome = std::make_shared<QPromise<Failure>>();
        outcome->start();
        m_waiters.push_back({generation, outcome});
        co_return co_await outcome->future();
    }
    m_writing = true;
    Failure last;
    while (m_pending) {
        const Write next = std::move(*m_pending);
        m_pending.reset();
        // Taken before the await, because requests arriving during the write get higher
        // generations. If this is 3 and request 4 arrives meanwhile, waiters up to 3 are told now
        // and 4 stays for the next round.
        const quint64 covers = m_requested;
        last = co_await next();
        const auto covered =
            std::partition(m_waiters.begin(), m_waiters.end(),
                           [covers](const Waiter& waiter) { return waiter.generation > covers; });
        // Copied out and erased before any promise finishes, so a resumed caller that submits
        // again cannot change the range being walked.
        const std::vector<Waiter> done(covered, m_waiters.end());
        m_waiters.erase(covered, m_waiters.end());
        for (const Waiter& waiter : done) {
            waiter.outcome->addResult(last);
            waiter.outcome->finish();
        }
    }
    m_writing = false;
    // The newest write covers this caller's value too.
    co_return last;
}

}  // namespace varnek
