/*
 * Settles a settings difference from the notifier's state alone: a choice counts only for the
 * difference that is still pending, and only postponing changes the state.
 */
#include "services/community/cloud_automation.h"

namespace varnek {

QCoro::Task<void> CloudAutomation::refresh() {
    co_return;
}

QCoro::Task<bool> CloudAutomation::resolve(CloudSettingsConflict conflict,
                                           CloudSettingsChoice choice) {
    const std::shared_ptr<const CloudAutomationState> current = state();
    // An empty pending differs from every conflict, so with nothing pending each choice answers
    // false.
    if (current->pending != conflict) {
        co_return false;
    }
    if (choice == CloudSettingsChoice::later) {
        setState(CloudAutomationState{current->pending, true});
        co_return true;
    }
    co_return false;
}

const Provider<CloudAutomation> cloudAutomationProvider{
    [](ProviderScope&) { return std::make_unique<CloudAutomation>(); }};

}  // namespace varnek
