/*
 * Answers keychain reads, writes and removals from values held in m_values, after an optional wait
 * on the clock, and tracks the highest number of operations in progress at once. Each operation
 * awaits enter(), calls leave(), and only then looks at availability.
 */
#include "support/fake_secure_store.h"

#include <algorithm>

#include "core/clock.h"

namespace varnek::testing {

QCoro::Task<void> FakeSecureStore::enter() {
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
    if (m_clock != nullptr) {
        co_await m_clock->sleep(m_latencyMs);
    }
}

QCoro::Task<SecureStore::Result> FakeSecureStore::read(QString key) {
    co_await enter();
    leave();
    if (!m_available) {
        co_return Result::unavailable(QStringLiteral("no keychain"));
    }
    co_return co_await m_values.read(key);
}

QCoro::Task<SecureStore::Result> FakeSecureStore::write(QString key, QString value) {
    co_await enter();
    leave();
    // A write refused as unavailable counts too, but only once its latency has passed.
    ++m_writes;
    if (!m_available) {
        co_return Result::unavailable(QStringLiteral("no keychain"));
    }
    co_return co_await m_values.write(key, value);
}

QCoro::Task<SecureStore::Result> FakeSecureStore::remove(QString key) {
    co_await enter();
    leave();
    if (!m_available) {
        co_return Result::unavailable(QStringLiteral("no keychain"));
    }
    co_return co_await m_values.remove(key);
}

}  // namespace varnek::testing
