#pragma once

#include "plugins/plugin_runtime.h"
#include "reactive/instance.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The plugin runtime of the scope, made on first read and kept for the scope's life.
extern const Provider<Instance<PluginRuntime>> pluginRuntimeProvider;

}  // namespace varnek
