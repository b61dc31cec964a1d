/*
 * Keeps the secrets in a hash; no method suspends, so each result is ready at once. A write
 * replaces an earlier value, and remove ignores whether the key was there.
 */
#include "platform/secrets/memory_secure_store.h"

namespace varnek {

QCoro::Task<SecureStore::Result> MemorySecureStore::read(QString key) {
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        co_return Result::notFound();
    }
    co_return Result::ok(*found);
}

QCoro::Task<SecureStore::Result> MemorySecureStore::write(QString key, QString value) {
    m_values.insert(key, value);
    co_return Result::ok();
}

QCoro::Task<SecureStore::Result> MemorySecureStore::remove(QString key) {
    m_values.remove(key);
    co_return Result::ok();
}

}  // namespace varnek
