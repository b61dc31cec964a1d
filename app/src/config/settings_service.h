#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "config/settings.h"

namespace varnek {

class SecureStore;

// Reads and writes the settings record as settings.json in the data folder.
// The OBS password is kept by the secure store, never in the file.
class SettingsService {
public:
    // The writable data folder and the platform's secure store.
    SettingsService();
    SettingsService(QString dataDir, std::shared_ptr<SecureStore> secureStore);

    // Never fails: a missing file gives the defaults; a file that cannot be read
    // or breaks a reading rule gives the default record as a whole (logged).
    QCoro::Task<Settings> load() const;

    // Why a save did not write the file; none when it was written.
    using SaveFailure = std::optional<QString>;

    // Never throws; a failed save is logged, the file keeps its old content and
    // the answer carries the error text. Saves of one file run one at a time and
    // the newest waiting one wins; the task ends once this record, or a newer
    // one, is written, and answers how that write went. An existing file that
    // cannot be read is kept aside as settings.json.bad before it is replaced.
    // The OBS password goes to the secure store; a failure there is logged only,
    // since the file itself was written.
    QCoro::Task<SaveFailure> save(Settings settings) const;

    QString settingsPath() const;

    // The secure-store key of the OBS password.
    static QString obsPasswordKey() { return QStringLiteral("varnek.obs.password.v1"); }

private:
    std::optional<QString> m_dataDir;  // none: DataDir::writable()
    std::shared_ptr<SecureStore> m_secureStore;
};

}  // namespace varnek
