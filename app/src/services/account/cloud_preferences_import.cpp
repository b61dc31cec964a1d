/*
 * Merges a settings map from the account service into the current settings, saves the result and
 * raises a counter. The update comes before the awaited save, so the values in force do not depend
 * on the write.
 */
#include "services/account/cloud_preferences_import.h"

#include <QPointer>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "config/settings_notifier.h"
#include "services/account/cloud_preferences.h"

namespace varnek {

CloudPreferencesImport::CloudPreferencesImport(SettingsNotifier& settings,
                                               std::shared_ptr<const SettingsService> files,
                                               QObject* parent)
    : Notifier(std::make_shared<const qint64>(0), parent),
      m_settings(settings),
      m_files(std::move(files)) {}

QCoro::Task<SettingsService::SaveFailure> CloudPreferencesImport::apply(nlohmann::json cloud) {
    const AliveGuard alive(this);
    // Copied into the coroutine so that the service outlives this object if that goes during the
    // save.
    const std::shared_ptr<const SettingsService> files = m_files;
    const std::shared_ptr<const Settings> merged = m_settings.update(
        [&cloud](const Settings& current) { return CloudPreferences::merge(current, cloud); });
    SettingsService::SaveFailure failure = co_await files->save(*merged);
    // The object may be gone after the await, so its state is touched only while the guard holds;
    // the save's answer is a local and is returned either way.
    if (alive) {
        setState(*state() + 1);
    }
    co_return failure;
}

}  // namespace varnek
