#include "services/account/secure_storage_chain.h"

#include "net/deferred.h"

namespace varnek {

SecureStorageChain::SecureStorageChain(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store)), m_tail(Deferred<void>::create()) {
    m_tail->resolve();
}

std::shared_ptr<Deferred<void>> SecureStorageChain::enqueue(
    std::shared_ptr<Deferred<void>>& previous) {
    previous = std::exchange(m_tail, Deferred<void>::create());
    return m_tail;
}

QCoro::Task<void> SecureStorageChain::settled() {
    const std::shared_ptr<Deferred<void>> tail = m_tail;
    co_await tail->wait();
}

QCoro::Task<SecureStore::Result> SecureStorageChain::read(QString key) {
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    co_await settled();
    co_return co_await m_store->read(std::move(key));
}

QCoro::Task<SecureStore::Result> SecureStorageChain::write(QString key, QString value) {
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    std::shared_ptr<Deferred<void>> previous;
    const std::shared_ptr<Deferred<void>> mine = enqueue(previous);
    co_await previous->wait();
    const SecureStore::Result result = co_await m_store->write(std::move(key), std::move(value));
    mine->resolve();
    co_return result;
}

QCoro::Task<SecureStore::Result> SecureStorageChain::remove(QString key) {
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    std::shared_ptr<Deferred<void>> previous;
    const std::shared_ptr<Deferred<void>> mine = enqueue(previous);
    co_await previous->wait();
    const SecureStore::Result result = co_await m_store->remove(std::move(key));
    mine->resolve();
    co_return result;
}

}  // namespace varnek
