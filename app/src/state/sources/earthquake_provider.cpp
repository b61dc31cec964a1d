/*
 * Holds the live earthquake picture as an immutable snapshot. Each setter copies the current
 * snapshot, replaces its own part and publishes the copy, so parts set by other calls survive and
 * untouched lists stay shared.
 */
#include "state/sources/earthquake_provider.h"

namespace varnek {

EarthquakeNotifier::EarthquakeNotifier()
    : Notifier<EarthquakeSnapshot>(std::make_shared<const EarthquakeSnapshot>()) {}

void EarthquakeNotifier::update(const QList<EarthquakeEvent>& events,
                                const QList<EarthquakeEvent>& activeEews) {
    // Published without a comparison: even two empty lists turn loaded true on the first call.
    EarthquakeSnapshot next = *state();
    next.events = events;
    next.activeEews = activeEews;
    next.loaded = true;
    setState(std::move(next));
}

void EarthquakeNotifier::setStations(const QList<Station>& stations) {
    // Sorted before comparing, because the held list is in painting order and the raw input could
    // differ merely by its order.
    QList<Station> sorted = models::sortStationsForPainting(stations);
    if (sorted == state()->stations) {
        return;
    }
    EarthquakeSnapshot next = *state();
    next.stations = std::move(sorted);
    setState(std::move(next));
}

void EarthquakeNotifier::setTsunami(const QList<TsunamiAlert>& tsunami) {
    if (tsunami == state()->tsunami) {
        return;
    }
    EarthquakeSnapshot next = *state();
    next.tsunami = tsunami;
    setState(std::move(next));
}

const Provider<EarthquakeNotifier> earthquakeProvider{
    [](ProviderScope&) { return std::make_unique<EarthquakeNotifier>(); }};

}  // namespace varnek
