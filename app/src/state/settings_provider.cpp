/*
 * Supplies each scope with its own settings notifier, built without arguments.
 */
#include "state/settings_provider.h"

namespace varnek {

const Provider<SettingsNotifier> settingsProvider{
    [](ProviderScope&) { return std::make_unique<SettingsNotifier>(); }};

}  // namespace varnek
