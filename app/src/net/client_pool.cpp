/*
 * Leases stream slots on shared HTTP/2 connections. acquire() picks or dials an entry, counts the
 * slot, waits for the dial and hands out a lease; releasing the lease gives the slot back and may
 * close the connection. An entry moves from m_connections to m_closing, and leaves that once its
 * connection is done. Entries are shared between pool, leases and coroutines, so they can outlive
 * the pool, and code resuming from a wait checks that the pool still exists before touching it.
 */
#include "net/client_pool.h"

#include <algorithm>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "net/http2_connection.h"
#include "net/http_errors.h"

namespace varnek {

namespace {

std::exception_ptr poolDisposed() {
    return std::make_exception_ptr(HttpStateError(QStringLiteral("The pool was disposed.")));
}

}  // namespace

ClientPool::ClientPool(Dialer dialer, QObject* parent)
    : QObject(parent), m_dialer(std::move(dialer)) {}

ClientPool::~ClientPool() {
    // Wake everything still waiting on this pool; each waiter sees it gone.
    for (const auto* entries : {&m_connections, &m_closing}) {
        for (const Entry& entry : *entries) {
            entry->dial->fail(poolDisposed());
            entry->shutdown->resolve();
            entry->connection.reset();
        }
    }
    if (m_drain) {
        m_drain->fail(poolDisposed());
    }
}

QCoro::Task<std::shared_ptr<PoolLease>> ClientPool::acquire() {
    const QPointer<ClientPool> self(this);
    while (true) {
        if (m_terminated) {
            throw HttpStateError(QStringLiteral("This pool has already been terminated."));
        }
        const Entry entry = select();
        // Counted before the wait, so that other callers see the slot as taken and the entry is
        // not closed as idle while it dials.
        ++entry->inUse;
        if (!entry->connection) {
            const std::shared_ptr<Deferred<void>> dial = entry->dial;
            std::exception_ptr failure;
            try {
                co_await dial->wait();
            } catch (...) {
                failure = std::current_exception();
            }
            // Checked before anything else after the wait, since freeSlot() would work on a pool
            // that is gone.
            if (!self) {
                std::rethrow_exception(failure ? failure : poolDisposed());
            }
            if (failure) {
                entry->failed = true;
                freeSlot(entry);
                std::rethrow_exception(failure);
            }
        }
        // The peer's SETTINGS are known now: a connection packed beyond what it
        // allows sends the surplus elsewhere.
        if (capacityOf(*entry) >= entry->inUse) {
            co_return std::shared_ptr<PoolLease>(new PoolLease(self, entry));
        }
        freeSlot(entry);
    }
}

QCoro::Task<void> ClientPool::terminate() {
    if (!m_termination) {
        m_termination = Deferred<void>::create();
        startUnawaited(QStringLiteral("client pool: run termination"),
                       runTermination(m_termination));
    }
    // The local copy keeps the result alive for this waiter even if the pool goes meanwhile.
    const std::shared_ptr<Deferred<void>> termination = m_termination;
    co_await termination->wait();
}

int ClientPool::opCount() const {
    int count = 0;
    // Entries leave this list only with no slot in use, so those in m_closing need no counting.
    // Callers still waiting for a dial are included.
    for (const Entry& entry : m_connections) {
        count += entry->inUse;
    }
    return count;
}

// Without a live connection or a stated peer limit the answer is 100. A peer limit of 250 is cut
// to 100, and one of 0 is raised to 1.
int ClientPool::capacityOf(const PooledConnection& entry) const {
    if (!entry.connection || !entry.connection->peerMaxConcurrentStreams()) {
        return kMaxStreams;
    }
    return static_cast<int>(
        std::clamp<std::uint32_t>(*entry.connection->peerMaxConcurrentStreams(), 1, kMaxStreams));
}

ClientPool::Entry ClientPool::select() {
    Entry best;
    for (const Entry& entry : m_connections) {
        if (entry->failed || entry->inUse >= capacityOf(*entry)) {
            continue;
        }
        // With 7, 40 and 100 slots in use and room for 100 on each, the entry with 40 wins.
        // Filling the fullest lets the others run empty and close.
        if (!best || entry->inUse > best->inUse) {
            best = entry;
        }
    }
    if (!best) {
        best = std::make_shared<PooledConnection>();
        // Listed before its dial is through, so that later callers join this dial instead of
        // starting their own.
        m_connections.push_back(best);
        startUnawaited(QStringLiteral("client pool: run dial"), runDial(best));
    }
    return best;
}

QCoro::Task<void> ClientPool::runDial(Entry entry) {
    const AliveGuard alive(this);
    try {
        std::unique_ptr<Http2Connection> connection = co_await m_dialer();
        if (!alive) {
            entry->dial->fail(poolDisposed());
            co_return;
        }
        // Stored before the dial resolves, because the waiters read the connection's capacity as
        // soon as they wake.
        entry->connection = std::move(connection);
        entry->dial->resolve();
    } catch (...) {
        // Marked at once, so that no later acquire joins a dial that has failed.
        entry->failed = true;
        entry->dial->fail(std::current_exception());
    }
}

void ClientPool::freeSlot(const Entry& entry) {
    --entry->inUse;
    // During termination entries are not closed one by one: runTermination() closes them together
    // once the last slot is free.
    if (m_terminated) {
        maybeCompleteDrain();
    } else {
        closeIfIdle(entry);
    }
}

void ClientPool::closeIfIdle(const Entry& entry) {
    if (entry->inUse > 0) {
        return;
    }
    if (!entry->failed && !hasExcessIdleCapacity(*entry)) {
        return;
    }
    const auto listed = std::find(m_connections.begin(), m_connections.end(), entry);
    if (listed == m_connections.end()) {
        return;
    }
    m_connections.erase(listed);
    startClose(entry);
}

bool ClientPool::hasExcessIdleCapacity(const PooledConnection& entry) const {
    int idle = 0;
    for (const Entry& listed : m_connections) {
        if (!listed->failed) {
            idle += capacityOf(*listed) - listed->inUse;
        }
    }
    // The entry's own free slots are in the sum. A lone idle connection gives 100 > 100 and stays;
    // with a second one using 30 of 100, the sum is 170 and the idle one is closed.
    return idle > capacityOf(entry);
}

void ClientPool::startClose(const Entry& entry) {
    m_closing.push_back(entry);
    startUnawaited(QStringLiteral("client pool: run close"), runClose(entry));
}

QCoro::Task<void> ClientPool::runClose(Entry entry) {
    const AliveGuard alive(this);
    // A connection still dialling is finished once its dial is through.
    bool dialled = true;
    try {
        co_await entry->dial->wait();
    } catch (...) {
        dialled = false;
    }
    if (alive && dialled && entry->connection) {
        entry->connection->finish();
        const std::shared_ptr<Deferred<void>> done = entry->connection->done();
        co_await done->wait();
    }
    if (alive) {
        std::erase(m_closing, entry);
        entry->connection.reset();
    }
    // Resolved on every path, failed dials included, since runTermination() waits for each closing
    // entry.
    entry->shutdown->resolve();
}

void ClientPool::maybeCompleteDrain() {
    if (m_drain && !m_drain->isSettled() && opCount() == 0) {
        m_drain->resolve();
    }
}

QCoro::Task<void> ClientPool::runTermination(std::shared_ptr<Deferred<void>> result) {
    const AliveGuard alive(this);
    // Set before the wait for outstanding leases, so acquire() refuses new ones while the old ones
    // drain.
    m_terminated = true;
    if (opCount() > 0) {
        m_drain = Deferred<void>::create();
        const std::shared_ptr<Deferred<void>> drain = m_drain;
        try {
            co_await drain->wait();
        } catch (...) {
            // Only a disposed pool fails its drain; there is nothing left to close.
        }
        if (!alive) {
            result->resolve();
            co_return;
        }
    }
    for (const Entry& entry : std::exchange(m_connections, {})) {
        startClose(entry);
    }
    // A copy, because runClose() removes entries from m_closing during these waits. It also holds
    // connections that were closing before termination began. From here on only locals are used,
    // so the pool may go meanwhile.
    const std::vector<Entry> closing = m_closing;
    for (const Entry& entry : closing) {
        const std::shared_ptr<Deferred<void>> shutdown = entry->shutdown;
        co_await shutdown->wait();
    }
    result->resolve();
}

// The lease shares the entry but holds pool and connection weakly, so it keeps neither of them
// alive.
PoolLease::PoolLease(QPointer<ClientPool> pool, ClientPool::Entry entry)
    : m_pool(std::move(pool)), m_entry(std::move(entry)), m_connection(m_entry->connection.get()) {}

void PoolLease::release() {
    if (std::exchange(m_released, true)) {
        return;
    }
    if (m_pool) {
        m_pool->freeSlot(m_entry);
    }
}

void PoolLease::markFailed() {
    // Only a flag: select() passes the entry over from now on, and closeIfIdle() closes it without
    // weighing spare capacity.
    m_entry->failed = true;
}

}  // namespace varnek
