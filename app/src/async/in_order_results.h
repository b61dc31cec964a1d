#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "async/worker_pool.h"

namespace varnek {

// Results handed over in the order their work was added: light work is done at
// once, heavy work on a worker, and every result waits behind the earlier ones,
// so none holds the UI loop and none overtakes another. Lives on the UI thread.
template <typename Result>
class InOrderResults {
public:
    using Apply = std::function<void(Result)>;

    explicit InOrderResults(Apply apply) : m_apply(std::move(apply)) {}
    ~InOrderResults() { *m_alive = false; }
    InOrderResults(const InOrderResults&) = delete;
    InOrderResults& operator=(const InOrderResults&) = delete;

    // A result already at hand; it goes out as soon as the earlier ones have.
    void addReady(Result result) {
        auto pending = std::make_unique<Pending>();
        pending->result.emplace(std::move(result));
        m_pending.push_back(std::move(pending));
        handOver();
    }

    // Work that takes everything by value and returns the result, run on a worker.
    template <typename Work>
    void addOnWorker(Work work) {
        auto pending = std::make_unique<Pending>();
        pending->worker = std::make_unique<QFutureWatcher<Result>>();
        Pending* slot = pending.get();
        QObject::connect(slot->worker.get(), &QFutureWatcherBase::finished, &m_context,
                         [this, slot] {
                             // Taken, not copied: a result may be large.
                             slot->result.emplace(slot->worker->future().takeResult());
                             // Handed over from the loop: the watcher, which goes with its entry,
                             // is still inside its own signal here.
                             QMetaObject::invokeMethod(
                                 &m_context, [this] { handOver(); }, Qt::QueuedConnection);
                         });
        slot->worker->setFuture(QtConcurrent::run(&worker::pool(), std::move(work)));
        m_pending.push_back(std::move(pending));
    }

    // Drops every result not yet handed over; workers still running finish unheard.
    void clear() { m_pending.clear(); }
    bool isIdle() const { return m_pending.empty(); }

private:
    struct Pending {
        std::optional<Result> result;
        std::unique_ptr<QFutureWatcher<Result>> worker;
    };

    void handOver() {
        // A result applied from here may add more work, clear, or end this object's owner; the
        // outer call goes on with whatever is then first, and stops when the object is gone.
        if (m_handingOver) {
            return;
        }
        m_handingOver = true;
        const std::shared_ptr<bool> alive = m_alive;
        while (!m_pending.empty() && m_pending.front()->result) {
            Result result = std::move(*m_pending.front()->result);
            m_pending.pop_front();
            m_apply(std::move(result));
            if (!*alive) {
                return;
            }
        }
        m_handingOver = false;
    }

    Apply m_apply;
    std::deque<std::unique_ptr<Pending>> m_pending;
    bool m_handingOver = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The receiver of the watchers' signals and of the queued hand-over.
    QObject m_context;
};

}  // namespace varnek
