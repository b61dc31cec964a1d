#pragma once

#include "platform/secrets/secure_store.h"

namespace varnek {

// A store in front of another: secrets the primary cannot take (it is
// unavailable) are kept by the fallback instead, and read from there first
// until the primary takes them again. While the primary is unavailable, reads
// and removals answer from the fallback alone. The first secret the primary
// cannot take is reported once: later ones go the same way without a word.
class FallbackSecureStore final : public SecureStore {
public:
    FallbackSecureStore(std::shared_ptr<SecureStore> primary,
                        std::shared_ptr<SecureStore> fallback);

    QCoro::Task<Result> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

private:
    std::shared_ptr<SecureStore> m_primary;
    std::shared_ptr<SecureStore> m_fallback;
    // Shared with running writes, which may outlive the store.
    std::shared_ptr<bool> m_memoryOnlyReported = std::make_shared<bool>(false);
};

}  // namespace varnek
