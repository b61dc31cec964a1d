/*
 * Holds the confirmed shake triggers and tells readers only when a cheap comparison of length and
 * last entry finds a change.
 */
#include "state/sources/shake_trigger_provider.h"

namespace varnek {

ShakeTriggerNotifier::ShakeTriggerNotifier()
    : Notifier<QList<HypoTrigger>>(std::make_shared<const QList<HypoTrigger>>()) {}

void ShakeTriggerNotifier::set(const QList<HypoTrigger>& triggers) {
    const QList<HypoTrigger>& current = *state();
    if (triggers.size() == current.size()) {
        // The sizes match, so both lists are empty here. Returning also keeps last() from being
        // called on an empty list, which Qt does not allow.
        if (current.isEmpty()) {
            return;
        }
        // Plain equality: a NaN onset (no time) never matches.
        if (current.last().stationId == triggers.last().stationId &&
            current.last().onset == triggers.last().onset) {
            return;
        }
    }
    setState(triggers);
}

void ShakeTriggerNotifier::clear() {
    // Clearing an empty list notifies nobody.
    if (!state()->isEmpty()) {
        setState(QList<HypoTrigger>{});
    }
}

const Provider<ShakeTriggerNotifier> shakeTriggerProvider{
    [](ProviderScope&) { return std::make_unique<ShakeTriggerNotifier>(); }};

}  // namespace varnek
