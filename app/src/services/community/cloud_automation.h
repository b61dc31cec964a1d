#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "reactive/provider_scope.h"

namespace varnek {

// A difference between the local settings and the account's settings in the cloud.
struct CloudSettingsConflict {
    // The cloud's settings map; none while the cloud holds no settings yet.
    std::optional<nlohmann::json> cloud;

    friend bool operator==(const CloudSettingsConflict&, const CloudSettingsConflict&) = default;
};

// What the user chose for a settings difference.
enum class CloudSettingsChoice { upload, download, later };

struct CloudAutomationState {
    std::optional<CloudSettingsConflict> pending;
    bool deferred = false;  // the pending difference was postponed

    friend bool operator==(const CloudAutomationState&, const CloudAutomationState&) = default;
};

// Keeps the synchronised settings in step with the account. This build compares no settings
// with the cloud and makes no backups, so no difference is ever pending; the sign-in gate
// already asks it at the moments where a settings check belongs.
class CloudAutomation : public Notifier<CloudAutomationState> {
public:
    CloudAutomation() : Notifier(std::make_shared<const CloudAutomationState>()) {}
    ~CloudAutomation() override = default;

    // Runs the settings check and the automatic backup when due; never fails.
    virtual QCoro::Task<void> refresh();
    // Applies the choice for the shown difference; true when it is settled. Postponing
    // settles it until the next check.
    virtual QCoro::Task<bool> resolve(CloudSettingsConflict conflict, CloudSettingsChoice choice);
};

extern const Provider<CloudAutomation> cloudAutomationProvider;

}  // namespace varnek
