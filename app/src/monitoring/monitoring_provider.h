#pragma once

#include "reactive/instance.h"
#include "reactive/provider_scope.h"

namespace varnek {

class Monitoring;

// The crash reporting that the terms gate starts and tells the user's consent: the process's,
// unless a test gives one of its own.
extern const Provider<Instance<Monitoring>> monitoringProvider;

}  // namespace varnek
