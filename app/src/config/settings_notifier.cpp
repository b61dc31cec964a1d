/*
 * Publishes each changed settings record as a new shared state.
 */
#include "config/settings_notifier.h"

namespace varnek {

SettingsNotifier::SettingsNotifier(QObject* parent)
    : Notifier<Settings>(std::make_shared<const Settings>(), parent) {}

std::shared_ptr<const Settings> SettingsNotifier::update(
    const std::function<Settings(const Settings&)>& change) {
    // If change throws, setState() is not reached and the state stays.
    setState(std::make_shared<const Settings>(change(*state())));
    return state();
}

}  // namespace varnek
