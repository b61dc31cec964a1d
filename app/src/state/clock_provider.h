#pragma once

#include "clock/clock.h"
#include "reactive/instance.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The clock of every provider's timers: the system clock, a virtual one in tests.
extern const Provider<Instance<Clock>> clockProvider;

}  // namespace varnek
