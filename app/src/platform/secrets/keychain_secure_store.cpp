/*
 * Turns each request into a QtKeychain job for m_service and hands it to runJob, which owns the
 * job, starts it, suspends until it finishes and maps its error code to a Result. The three
 * methods are plain functions that return runJob's task; they differ in the job type and in
 * whether a missing entry counts as success.
 */
#include "platform/secrets/keychain_secure_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace varnek {

namespace {

// Runs a configured job to its end and turns its outcome into a Result.
QCoro::Task<SecureStore::Result> runJob(std::unique_ptr<QKeychain::Job> job, bool missingIsOk) {
    // The unique_ptr owns the job. With QtKeychain's auto-delete left on, the job would also
    // delete itself after finishing.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    switch (job->error()) {
        case QKeychain::NoError: {
            // Only a read job carries a secret back. For write and delete jobs the cast gives null
            // and the value stays empty.
            const auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(job.get());
            co_return SecureStore::Result::ok(reader ? reader->textData() : QString());
        }
        case QKeychain::EntryNotFound:
            // remove passes true, so deleting an absent key is Ok, while a read of it gives
            // NotFound.
            co_return missingIsOk ? SecureStore::Result::ok() : SecureStore::Result::notFound();
        default:
            co_return SecureStore::Result::unavailable(job->errorString());
    }
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<SecureStore::Result> KeychainSecureStore::read(QString key) {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    return runJob(std::move(job), false);
}

QCoro::Task<SecureStore::Result> KeychainSecureStore::write(QString key, QString value) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    return runJob(std::move(job), false);
}

QCoro::Task<SecureStore::Result> KeychainSecureStore::remove(QString key) {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    return runJob(std::move(job), true);
}

}  // namespace varnek
