#pragma once

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek {

// Small per-user secrets kept by the platform, encrypted at rest by the
// operating system. Operations never throw; failures come back as a status.
class SecureStore {
public:
    enum class Status {
        Ok,
        NotFound,     // read: the store holds nothing under the key
        Unavailable,  // the store cannot be used; `error` says why
    };

    struct Result {
        Status status = Status::Ok;
        QString value;  // the secret, for a read with status Ok
        QString error;  // for status Unavailable

        static Result ok(QString value = {}) { return {Status::Ok, std::move(value), {}}; }
        static Result notFound() { return {Status::NotFound, {}, {}}; }
        static Result unavailable(QString error) {
            return {Status::Unavailable, {}, std::move(error)};
        }
    };

    virtual ~SecureStore() = default;

    virtual QCoro::Task<Result> read(QString key) = 0;
    virtual QCoro::Task<Result> write(QString key, QString value) = 0;
    // Removing a key that is not there is Ok.
    virtual QCoro::Task<Result> remove(QString key) = 0;

    // The process-wide store: the system keychain, and memory only when the
    // keychain cannot be used (a secret is never written in the clear).
    static std::shared_ptr<SecureStore> platform();
};

}  // namespace varnek
