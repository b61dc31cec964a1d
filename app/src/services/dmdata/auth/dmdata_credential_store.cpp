/*
 * Reads and writes the credential record as one JSON text under a single entry of the secure
 * store. Loading prefers that entry and turns to the legacy file only when the entry gives
 * nothing, moving the file's record across on the way. Saving reports a failure by throwing, while
 * loading and clearing do not report what the store answered. Members needed after a wait are
 * copied into locals beforehand, because the object may be gone by then.
 */
#include "services/dmdata/auth/dmdata_credential_store.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include "config/data_dir.h"
#include "platform/secrets/secure_store.h"
#include "services/dmdata/dmdata_exception.h"

namespace varnek {

DmdataCredentialStore::DmdataCredentialStore(std::shared_ptr<SecureStore> store, QString legacyPath)
    : m_store(std::move(store)), m_legacyPath(std::move(legacyPath)) {}

QString DmdataCredentialStore::defaultLegacyPath() {
    return QDir(DataDir::writable()).filePath(QString::fromLatin1(kLegacyFileName));
}

QCoro::Task<DmdataCredentials> DmdataCredentialStore::load() {
    // The move of a legacy record finishes even when this store goes meanwhile.
    const std::shared_ptr<SecureStore> store = m_store;
    const QString legacyPath = m_legacyPath;
    const SecureStore::Result entry = co_await store->read(QString::fromLatin1(kEntry));
    // An entry that was read ends the search, even if its text is unusable and gives the empty
    // record; the legacy file is then not consulted.
    if (entry.status == SecureStore::Status::Ok) {
        co_return DmdataCredentials::fromStoredText(entry.value.toUtf8());
    }
    // A store that cannot be read still leaves the legacy record for this run.
    if (!QFile::exists(legacyPath)) {
        co_return DmdataCredentials{};
    }
    const DmdataCredentials legacy = readLegacy(legacyPath);
    // Written in the same form as save uses, so the next load finds it in the store and reads it
    // with the same parser.
    const SecureStore::Result written = co_await store->write(
        QString::fromLatin1(kEntry), QString::fromStdString(legacy.toJson().dump()));
    if (written.status == SecureStore::Status::Ok) {
        QFile::remove(legacyPath);
    }
    co_return legacy;
}

DmdataCredentials DmdataCredentialStore::readLegacy(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return DmdataCredentials::fromStoredText(file.readAll());
}

// Replaces the whole entry, so the record must be complete and not just the changed fields.
QCoro::Task<void> DmdataCredentialStore::save(DmdataCredentials record) {
    const SecureStore::Result written = co_await m_store->write(
        QString::fromLatin1(kEntry), QString::fromStdString(record.toJson().dump()));
    if (written.status != SecureStore::Status::Ok) {
        throw DmdataException(written.error);
    }
}

// Both places have to be emptied: a legacy file left behind would be moved back into the store by
// the next load and revive the binding.
QCoro::Task<void> DmdataCredentialStore::clear() {
    const QString legacyPath = m_legacyPath;
    co_await m_store->remove(QString::fromLatin1(kEntry));
    // Runs whatever the store answered; a file that does not exist merely makes this return false.
    QFile::remove(legacyPath);
}

}  // namespace varnek
