/*
 * Fills a copy of an event with a maximum intensity worked out from its magnitude and depth, and
 * with a JMA class worked out the same way only where the event has none. The native core is
 * looked up once, so both values come from the same set of formulas.
 */
#include "services/aggregation/intensity_estimates.h"

#include <algorithm>

#include "models/earthquake_event.h"
#include "native/native_core.h"
#include "seismology/jma_intensity.h"

namespace varnek::intensity_estimates {

EarthquakeEvent withEstimates(const EarthquakeEvent& event, bool atLeastOne) {
    NativeCore* core = NativeCore::instance();
    double intensity = core != nullptr
                           ? core->maxIntensityWechat(event.magnitude, event.depthKm)
                           : jma_intensity::maxIntensityWechat(event.magnitude, event.depthKm);
    if (atLeastOne) {
        intensity = std::max(intensity, 1.0);
    }
    // A lone "-" counts as no class, just as an empty text does.
    const bool hasClass = !event.maxShindo.isEmpty() && event.maxShindo != QStringLiteral("-");
    QString shindo = event.maxShindo;
    if (!hasClass) {
        shindo = core != nullptr ? core->maxShindoJma(event.magnitude, event.depthKm)
                                 : jma_intensity::maxShindoJma(event.magnitude, event.depthKm);
    }
    return event.copyWith({.maxEstimatedIntensity = intensity, .maxShindo = shindo});
}

}  // namespace varnek::intensity_estimates
