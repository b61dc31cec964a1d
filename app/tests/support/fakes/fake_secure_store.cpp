/*
 * Passes read, write and remove through run(), which tracks the peak of overlapping operations and
 * looks at availability only after the latency, so a change made during the wait decides the
 * answer.
 */
#include "support/fakes/fake_secure_store.h"

#include <algorithm>

#include "clock/clock.h"

namespace varnek::testing {

QCoro::Task<SecureStore::Result> FakeSecureStore::run(
    std::function<QCoro::Task<Result>()> operation) {
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
    if (m_clock != nullptr) {
        co_await m_clock->sleep(m_latencyMs);
    }
    --m_inFlight;
    if (!m_available) {
        co_return Result::unavailable(QStringLiteral("no keychain"));
    }
    co_return co_await operation();
}

QCoro::Task<SecureStore::Result> FakeSecureStore::read(QString key) {
    return run([this, key] { return m_values.read(key); });
}

QCoro::Task<SecureStore::Result> FakeSecureStore::write(QString key, QString value) {
    // Counted before run(), so a write still waiting, or refused later, is already included.
    ++m_writes;
    return run([this, key, value] { return m_values.write(key, value); });
}

QCoro::Task<SecureStore::Result> FakeSecureStore::remove(QString key) {
    return run([this, key] { return m_values.remove(key); });
}

}  // namespace varnek::testing
