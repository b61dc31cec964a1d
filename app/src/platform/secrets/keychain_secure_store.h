#pragma once

#include "platform/secrets/secure_store.h"

namespace varnek {

// The operating system's credential store through QtKeychain (Windows
// Credential Manager, macOS Keychain, the Secret Service on Linux). It never
// falls back to writing secrets in the clear.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<Result> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

private:
    QString m_service;
};

}  // namespace varnek
