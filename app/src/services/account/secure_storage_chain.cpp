#include "services/account/secure_storage_chain.h"

#include <map>

#include "io/deferred.h"

namespace varnek {

namespace {

// Lets the next queued operation run however this one ends.
struct TurnDone {
    std::shared_ptr<Deferred<void>> turn;
    ~TurnDone() { turn->resolve(); }
};

}  // namespace

std::shared_ptr<SecureStorageChain> SecureStorageChain::of(
    const std::shared_ptr<SecureStore>& store) {
    // UI thread only, like every user of the store.
    static std::map<const SecureStore*, std::weak_ptr<SecureStorageChain>> chains;
    std::erase_if(chains, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<SecureStorageChain>& known = chains[store.get()];
    std::shared_ptr<SecureStorageChain> chain = known.lock();
    if (!chain) {
        chain = std::make_shared<SecureStorageChain>(store);
        known = chain;
    }
    return chain;
}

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
    const TurnDone done{enqueue(previous)};
    co_await previous->wait();
    const SecureStore::Result result = co_await m_store->write(std::move(key), std::move(value));
    co_return result;
}

QCoro::Task<SecureStore::Result> SecureStorageChain::remove(QString key) {
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    std::shared_ptr<Deferred<void>> previous;
    const TurnDone done{enqueue(previous)};
    co_await previous->wait();
    const SecureStore::Result result = co_await m_store->remove(std::move(key));
    co_return result;
}

QCoro::Task<SecureStore::Result> SecureStorageChain::readOrCreate(QString key,
                                                                  std::function<QString()> make) {
    const std::shared_ptr<SecureStorageChain> self = shared_from_this();
    std::shared_ptr<Deferred<void>> previous;
    const TurnDone done{enqueue(previous)};
    co_await previous->wait();
    SecureStore::Result result = co_await m_store->read(key);
    if (result.status == SecureStore::Status::NotFound) {
        QString made = make();
        result = co_await m_store->write(std::move(key), made);
        if (result.status == SecureStore::Status::Ok) {
            result.value = std::move(made);
        }
    }
    co_return result;
}

}  // namespace varnek
