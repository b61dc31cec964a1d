#pragma once

#include <QList>

#include "reactive/provider_scope.h"
#include "services/hypo/hypo_trigger.h"

namespace varnek {

// The confirmed shake-detection triggers of the local hypocentre service.
class ShakeTriggerNotifier : public Notifier<QList<HypoTrigger>> {
public:
    ShakeTriggerNotifier();

    // Publishes only when the length or the last trigger (station and onset)
    // differs: the home screen hands over the whole list every second.
    void set(const QList<HypoTrigger>& triggers);
    void clear();
};

extern const Provider<ShakeTriggerNotifier> shakeTriggerProvider;

}  // namespace varnek
