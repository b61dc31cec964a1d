#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/earthquake_event.h"
#include "reactive/provider_scope.h"

namespace varnek {

// One catalogue station with its intensity in the newest JMA earthquake report.
struct JmaObservedStation {
    double latitude = 0.0;
    double longitude = 0.0;
    QString intensity{};  // JMA class text
};

struct JmaObservedIntensity {
    QList<JmaObservedStation> stations{};
};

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
