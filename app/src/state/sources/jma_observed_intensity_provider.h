#pragma once

#include <QList>

#include <optional>

#include "models/earthquake_event.h"
#include "products/jma/jma_observed_intensity.h"
#include "reactive/provider_scope.h"

namespace varnek {

// Set directly by the home screen.
using JmaObservedIntensityNotifier = Notifier<std::optional<JmaObservedIntensity>>;

extern const Provider<JmaObservedIntensityNotifier> jmaObservedIntensityProvider;

namespace jma_observed_intensity {

// The observed-station layer shows observations only while they hold a station
// and no early warning is active; otherwise it shows the live picture.
bool shouldUseJmaObservedIntensity(const QList<EarthquakeEvent>& events,
                                   const std::optional<JmaObservedIntensity>& observed);

}  // namespace jma_observed_intensity
}  // namespace varnek
