#include "platform/secrets/fallback_secure_store.h"

#include <QLoggingCategory>

#include <utility>

namespace varnek {

namespace {
Q_LOGGING_CATEGORY(lcSecureStore, "varnek.platform.securestore")
}  // namespace

FallbackSecureStore::FallbackSecureStore(std::shared_ptr<SecureStore> primary,
                                         std::shared_ptr<SecureStore> fallback)
    : m_primary(std::move(primary)), m_fallback(std::move(fallback)) {}

// The operations keep their own references, so a store released by its owner
// while an operation is waiting stays alive until the operation ends.
QCoro::Task<SecureStore::Result> FallbackSecureStore::read(QString key) {
    const auto primary = m_primary;
    const auto fallback = m_fallback;
    Result kept = co_await fallback->read(key);
    if (kept.status == Status::Ok) {
        co_return kept;
    }
    Result stored = co_await primary->read(key);
    // Without the primary, what the fallback holds is all there is: a key it
    // lacks is not stored, so a run without a keyring works from memory alone.
    co_return stored.status == Status::Unavailable ? kept : stored;
}

QCoro::Task<SecureStore::Result> FallbackSecureStore::write(QString key, QString value) {
    const auto primary = m_primary;
    const auto fallback = m_fallback;
    const auto memoryOnlyReported = m_memoryOnlyReported;
    const Result stored = co_await primary->write(key, value);
    if (stored.status == Status::Ok) {
        co_await fallback->remove(key);
        co_return stored;
    }
    if (!std::exchange(*memoryOnlyReported, true)) {
        qCWarning(lcSecureStore).noquote()
            << QStringLiteral(
                   "no system keyring (%1): the sign-in and saved passwords are kept "
                   "for this run only, never written to disk")
                   .arg(stored.error);
    }
    co_return co_await fallback->write(key, value);
}

QCoro::Task<SecureStore::Result> FallbackSecureStore::remove(QString key) {
    const auto primary = m_primary;
    const auto fallback = m_fallback;
    const Result dropped = co_await fallback->remove(key);
    const Result removed = co_await primary->remove(key);
    co_return removed.status == Status::Unavailable ? dropped : removed;
}

}  // namespace varnek
