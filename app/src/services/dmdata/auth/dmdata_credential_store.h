#pragma once

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "services/dmdata/auth/dmdata_credentials.h"

namespace varnek {

class SecureStore;

// Keeps the DMDATA credentials as one entry of the secure store. Earlier
// installations kept them in a plain file of the data folder; that file is
// moved into the store once and then deleted.
class DmdataCredentialStore {
public:
    static constexpr auto kEntry = "varnek.dmdata.credentials.v1";
    static constexpr auto kLegacyFileName = "dmdata_credentials.json";

    // legacyPath: the plain file of earlier installations.
    DmdataCredentialStore(std::shared_ptr<SecureStore> store, QString legacyPath);
    // The store's file in the writable data folder.
    static QString defaultLegacyPath();

    // Never fails: anything unreadable gives the empty record. A legacy file is
    // deleted only once its record is safely in the store; until then it stays
    // and its record serves this run, also when the store cannot be read.
    QCoro::Task<DmdataCredentials> load();
    // Fails with DmdataException naming the store's reason.
    QCoro::Task<void> save(DmdataCredentials record);
    // Removes the entry and the legacy file; failures are ignored.
    QCoro::Task<void> clear();

private:
    static DmdataCredentials readLegacy(const QString& path);

    std::shared_ptr<SecureStore> m_store;
    QString m_legacyPath;
};

}  // namespace varnek
