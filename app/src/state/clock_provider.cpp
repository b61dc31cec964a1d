#include "state/clock_provider.h"

namespace varnek {

const Provider<Instance<Clock>> clockProvider{[](ProviderScope&) {
    // The system clock lives for the process; the holder only borrows it.
    return std::make_unique<Instance<Clock>>(
        std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &Clock::system()));
}};

}  // namespace varnek
