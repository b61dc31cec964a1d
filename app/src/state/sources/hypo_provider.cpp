/*
 * Starts the estimate notifier off with an empty optional: no estimate yet.
 */
#include "state/sources/hypo_provider.h"

namespace varnek {

const Provider<HypoNotifier> hypoProvider{[](ProviderScope&) {
    return std::make_unique<HypoNotifier>(std::make_shared<const std::optional<HypoEstimate>>());
}};

}  // namespace varnek
