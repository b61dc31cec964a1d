#pragma once

#include <optional>

#include "reactive/provider_scope.h"
#include "services/hypo/hypo_estimate.h"

namespace varnek {

// The latest local hypocentre estimate; the home screen sets it from the
// service's stream.
using HypoNotifier = Notifier<std::optional<HypoEstimate>>;

extern const Provider<HypoNotifier> hypoProvider;

}  // namespace varnek
