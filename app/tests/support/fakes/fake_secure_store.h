#pragma once

#include <functional>

#include "platform/secrets/memory_secure_store.h"

namespace varnek {
class Clock;
}

namespace varnek::testing {

// An in-memory secure store that behaves like a keychain under test control:
// each operation can take time on a (virtual) clock, the store can be made
// unavailable, and it counts what it was asked to do.
class FakeSecureStore final : public SecureStore {
public:
    FakeSecureStore() = default;
    // Every operation completes only after latencyMs of the clock's time.
    FakeSecureStore(Clock& clock, qint64 latencyMs) : m_clock(&clock), m_latencyMs(latencyMs) {}

    QCoro::Task<Result> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

    void setAvailable(bool available) { m_available = available; }
    bool contains(const QString& key) const { return m_values.contains(key); }

    int writes() const { return m_writes; }
    int maxInFlight() const { return m_maxInFlight; }

private:
    // Counts the operation as in flight while its latency passes, then answers
    // Unavailable or runs it on the values held in memory.
    QCoro::Task<Result> run(std::function<QCoro::Task<Result>()> operation);

    MemorySecureStore m_values;
    Clock* m_clock = nullptr;
    qint64 m_latencyMs = 0;
    bool m_available = true;
    int m_writes = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};

}  // namespace varnek::testing
