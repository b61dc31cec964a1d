/*
 * Queues operations on a secure store so that owners sharing it do not interleave their changes. A
 * table of weak pointers gives them one chain per store. Changes are wrapped in a function and run
 * on the chain, while a plain read waits for the chain to settle and then goes to the store
 * directly.
 */
#include "services/account/secure_storage_chain.h"

#include <map>

#include "async/operation_chain.h"

namespace varnek {

std::shared_ptr<SecureStorageChain> SecureStorageChain::of(
    const std::shared_ptr<SecureStore>& store) {
    // UI thread only, like every user of the store.
    static std::map<const SecureStore*, std::weak_ptr<SecureStorageChain>> chains;
    // The address can serve as the key because a live chain owns its store: no other store can get
    // that address before the chain has gone and its entry has expired.
    std::erase_if(chains, [](const auto& entry) { return entry.second.expired(); });
    // An unknown store gets an empty weak pointer here, whose lock gives null; being a reference,
    // it lets the assignment below fill the table.
    std::weak_ptr<SecureStorageChain>& known = chains[store.get()];
    std::shared_ptr<SecureStorageChain> chain = known.lock();
    if (!chain) {
        chain = std::make_shared<SecureStorageChain>(store);
        known = chain;
    }
    return chain;
}

SecureStorageChain::SecureStorageChain(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store)), m_chain(OperationChain::create()) {}

QCoro::Task<void> SecureStorageChain::settled() {
    // Held by the coroutine because this object may go while the wait is suspended.
    const std::shared_ptr<OperationChain> chain = m_chain;
    co_await chain->settled();
}

QCoro::Task<SecureStore::Result> SecureStorageChain::read(QString key) {
    // The store is reached through this object after the wait, so the object must last until then.
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    co_await settled();
    co_return co_await m_store->read(std::move(key));
}

QCoro::Task<SecureStore::Result> SecureStorageChain::write(QString key, QString value) {
    // Keeps this chain the store's one until the operation ends.
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    std::function<QCoro::Task<SecureStore::Result>()> operation =
        [store = m_store, key = std::move(key), value = std::move(value)] {
            return store->write(key, value);
        };
    co_return co_await m_chain->run(std::move(operation));
}

QCoro::Task<SecureStore::Result> SecureStorageChain::remove(QString key) {
    // Keeps this chain the store's one until the operation ends.
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    std::function<QCoro::Task<SecureStore::Result>()> operation =
        [store = m_store, key = std::move(key)] { return store->remove(key); };
    co_return co_await m_chain->run(std::move(operation));
}

QCoro::Task<SecureStore::Result> SecureStorageChain::readOrCreate(QString key,
                                                                  std::function<QString()> make) {
    // Keeps this chain the store's one until the operation ends.
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    // This lambda is itself a coroutine: its captures live in the function object and not in the
    // coroutine's frame, so that object must exist until the task has finished.
    std::function<QCoro::Task<SecureStore::Result>()> operation =
        [store = m_store, key = std::move(key),
         make = std::move(make)]() -> QCoro::Task<SecureStore::Result> {
        SecureStore::Result result = co_await store->read(key);
        // Only a missing value is created. Any other failure is returned as it is, so a value that
        // merely could not be read is not overwritten.
        if (result.status == SecureStore::Status::NotFound) {
            QString made = make();
            result = co_await store->write(key, made);
            // The made value is handed out only once it is stored; after a failed write the caller
            // gets the write's own result.
            if (result.status == SecureStore::Status::Ok) {
                result.value = std::move(made);
            }
        }
        co_return result;
    };
    co_return co_await m_chain->run(std::move(operation));
}

}  // namespace varnek
