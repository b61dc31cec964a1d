#pragma once

#include <QList>

#include "models/earthquake_event.h"
#include "models/station.h"
#include "models/tsunami_alert.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The live earthquake picture that the home screen composes.
struct EarthquakeSnapshot {
    QList<EarthquakeEvent> events{};      // the aggregation's and the plugins' events
    QList<EarthquakeEvent> activeEews{};  // early warnings shown as active
    QList<TsunamiAlert> tsunami{};        // alerts of the live sources
    QList<Station> stations{};            // in painting order
    bool loaded = false;                  // false until the first update
};

class EarthquakeNotifier : public Notifier<EarthquakeSnapshot> {
public:
    EarthquakeNotifier();

    // The lists are kept as given (shared, never changed afterwards). Stations or tsunami
    // alerts equal to those held change nothing: the once-a-second station commit must not
    // make every reader rebuild.
    void update(const QList<EarthquakeEvent>& events, const QList<EarthquakeEvent>& activeEews);
    void setStations(const QList<Station>& stations);
    void setTsunami(const QList<TsunamiAlert>& tsunami);
};

extern const Provider<EarthquakeNotifier> earthquakeProvider;

// Selectors for listenSelect: a view that shows only one part of the picture rebuilds only
// when that part changes. The lists are shared, so an unchanged part compares by identity.
inline QList<EarthquakeEvent> activeEewsOf(const EarthquakeSnapshot& snapshot) {
    return snapshot.activeEews;
}
inline QList<Station> stationsOf(const EarthquakeSnapshot& snapshot) {
    return snapshot.stations;
}

}  // namespace varnek
