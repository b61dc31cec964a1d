#include "state/sources/earthquake_provider.h"

namespace varnek {

EarthquakeNotifier::EarthquakeNotifier()
    : Notifier<EarthquakeSnapshot>(std::make_shared<const EarthquakeSnapshot>()) {}

void EarthquakeNotifier::update(const QList<EarthquakeEvent>& events,
                                const QList<EarthquakeEvent>& activeEews) {
    EarthquakeSnapshot next = *state();
    next.events = events;
    next.activeEews = activeEews;
    next.loaded = true;
    setState(std::move(next));
}

void EarthquakeNotifier::setStations(const QList<Station>& stations) {
    EarthquakeSnapshot next = *state();
    next.stations = models::sortStationsForPainting(stations);
    setState(std::move(next));
}

void EarthquakeNotifier::setTsunami(const QList<TsunamiAlert>& tsunami) {
    EarthquakeSnapshot next = *state();
    next.tsunami = tsunami;
    setState(std::move(next));
}

const Provider<EarthquakeNotifier> earthquakeProvider{
    [](ProviderScope&) { return std::make_unique<EarthquakeNotifier>(); }};

}  // namespace varnek
