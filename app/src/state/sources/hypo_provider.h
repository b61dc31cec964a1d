#pragma once

#include <optional>

#include "services/hypo/hypo_estimate.h"
#include "state/provider_scope.h"

namespace varnek {

// The latest local hypocentre estimate; the home screen sets it from the
// service's stream.
using HypoNotifier = Notifier<std::optional<HypoEstimate>>;

extern const Provider<HypoNotifier> hypoProvider;

}  // namespace varnek
