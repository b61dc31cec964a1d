/*
 * Starts the observed intensities off as none and decides when the station layer may show them.
 */
#include "state/sources/jma_observed_intensity_provider.h"

namespace varnek {

const Provider<JmaObservedIntensityNotifier> jmaObservedIntensityProvider{[](ProviderScope&) {
    return std::make_unique<JmaObservedIntensityNotifier>(
        std::make_shared<const std::optional<JmaObservedIntensity>>());
}};

namespace jma_observed_intensity {

bool shouldUseJmaObservedIntensity(const QList<EarthquakeEvent>& events,
                                   const std::optional<JmaObservedIntensity>& observed) {
    // Evaluated left to right, so observed is dereferenced only when it holds a value.
    return observed && !observed->stations.isEmpty() && !models::hasActiveEewEvent(events);
}

}  // namespace jma_observed_intensity
}  // namespace varnek
