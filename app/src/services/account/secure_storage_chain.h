#pragma once

#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/secrets/secure_store.h"

namespace varnek {

class OperationChain;

// Serialises the writes and removals of a secure store: each runs after the
// one queued before it has finished, and a read waits for everything queued
// so far, so it never sees a state older than the last write. The chain
// itself never fails; each caller gets its own operation's result. Held by
// shared_ptr: operations in progress keep it alive.
class SecureStorageChain : public std::enable_shared_from_this<SecureStorageChain> {
public:
    explicit SecureStorageChain(std::shared_ptr<SecureStore> store);

    // The one chain of the store while anybody holds it, so that every
    // owner of secrets in the same store queues behind the others.
    static std::shared_ptr<SecureStorageChain> of(const std::shared_ptr<SecureStore>& store);

    QCoro::Task<SecureStore::Result> read(QString key);
    QCoro::Task<SecureStore::Result> write(QString key, QString value);
    QCoro::Task<SecureStore::Result> remove(QString key);
    // The stored value, or the one make() gives, written first when the store
    // holds none: one queued step, so two callers cannot both create it.
    QCoro::Task<SecureStore::Result> readOrCreate(QString key, std::function<QString()> make);
    // Completes when every operation queued so far has finished.
    QCoro::Task<void> settled();

private:
    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<OperationChain> m_chain;
};

}  // namespace varnek
