#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"
#include "net/http2_connection.h"

namespace varnek {

class PoolLease;

// The HTTP/2 connections to one authority. Requests are packed onto the
// fullest connection that still has room; a new one is dialled only when none
// has, and a surplus connection is closed as soon as it is idle. Owns its
// connections, and with them their sockets and sessions.
class ClientPool : public QObject {
    Q_OBJECT
public:
    using Dialer = std::function<QCoro::Task<std::unique_ptr<Http2Connection>>()>;

    static constexpr int kMaxStreams = 100;

    explicit ClientPool(Dialer dialer, QObject* parent = nullptr);
    ~ClientPool() override;

    // One stream slot. Fails with the dial's failure, or HttpStateError once terminated.
    QCoro::Task<std::shared_ptr<PoolLease>> acquire();
    // Refuses new leases, waits for the outstanding ones, then closes every
    // connection. Runs once; every call waits for that one run.
    QCoro::Task<void> terminate();
    // Stream slots leased right now.
    int opCount() const;
    // Connections dialling or usable (not those already closing).
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

private:
    friend class PoolLease;

    struct PooledConnection {
        std::shared_ptr<Deferred<void>> dial = Deferred<void>::create();
        std::unique_ptr<Http2Connection> connection;
        int inUse = 0;
        bool failed = false;
        std::shared_ptr<Deferred<void>> shutdown = Deferred<void>::create();
    };
    using Entry = std::shared_ptr<PooledConnection>;

    int capacityOf(const PooledConnection& entry) const;
    Entry select();
    QCoro::Task<void> runDial(Entry entry);
    void freeSlot(const Entry& entry);
    void closeIfIdle(const Entry& entry);
    bool hasExcessIdleCapacity(const PooledConnection& entry) const;
    void startClose(const Entry& entry);
    QCoro::Task<void> runClose(Entry entry);
    void maybeCompleteDrain();
    QCoro::Task<void> runTermination(std::shared_ptr<Deferred<void>> result);

    Dialer m_dialer;
    std::vector<Entry> m_connections;
    std::vector<Entry> m_closing;
    bool m_terminated = false;
    std::shared_ptr<Deferred<void>> m_drain;
    std::shared_ptr<Deferred<void>> m_termination;
};

// One leased stream slot on a pooled connection. Released once, by release()
// or at the latest when the lease goes.
class PoolLease {
public:
    ~PoolLease() { release(); }
    PoolLease(const PoolLease&) = delete;
    PoolLease& operator=(const PoolLease&) = delete;

    // None once the connection has gone.
    Http2Connection* connection() const { return m_connection; }
    bool isReleased() const { return m_released; }
    // Frees the slot; only the first call acts.
    void release();
    // No new lease is given on this connection; it closes when its last lease is released.
    void markFailed();

private:
    friend class ClientPool;
    PoolLease(QPointer<ClientPool> pool, ClientPool::Entry entry);

    QPointer<ClientPool> m_pool;
    ClientPool::Entry m_entry;
    QPointer<Http2Connection> m_connection;
    bool m_released = false;
};

}  // namespace varnek
