#pragma once

#include <QHash>

#include "platform/secrets/secure_store.h"

namespace varnek {

// Secrets held in this process only: the fallback when the system keychain is
// unavailable, and the store tests use.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<Result> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

    bool contains(const QString& key) const { return m_values.contains(key); }

private:
    QHash<QString, QString> m_values;
};

}  // namespace varnek
