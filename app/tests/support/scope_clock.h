#pragma once

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "state/clock_provider.h"

namespace varnek::testing {

// Makes every provider of scope take its time and timers from clock, which
// must outlive the scope.
inline void useClock(ProviderScope& scope, Clock& clock) {
    scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
        return std::make_unique<Instance<Clock>>(
            std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
    });
}

}  // namespace varnek::testing
