#pragma once

#include <memory>

#include <qcoro/qcorotask.h>
#include <nlohmann/json_fwd.hpp>

#include "config/settings_service.h"
#include "reactive/notifier.h"

namespace varnek {

class SettingsNotifier;

// Counts the settings imported from the service; whoever applies settings
// listens to its changes.
class CloudPreferencesImport : public Notifier<qint64> {
    Q_OBJECT
public:
    CloudPreferencesImport(SettingsNotifier& settings, std::shared_ptr<const SettingsService> files,
                           QObject* parent = nullptr);

    // Merges the service's settings map into the current settings, publishes
    // and saves them, then counts one import. The merged values are in force
    // whether or not the file was written; the answer is how the save went.
    QCoro::Task<SettingsService::SaveFailure> apply(nlohmann::json cloud);

private:
    SettingsNotifier& m_settings;
    std::shared_ptr<const SettingsService> m_files;
};

}  // namespace varnek
