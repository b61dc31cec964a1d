#include "state/clock_provider.h"

namespace varnek {

const Provider<Instance<Clock>> clockProvider{[](ProviderScope&) {
    // The system clock lives for the process; the holder only borrows it.
    return Instance<Clock>::borrowing(Clock::system());
}};

}  // namespace varnek
