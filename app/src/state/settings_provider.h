#pragma once

#include "config/settings_notifier.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The current settings of the application, alive as long as its scope: the built-in defaults
// until the terms gate publishes the file's record.
extern const Provider<SettingsNotifier> settingsProvider;

}  // namespace varnek
