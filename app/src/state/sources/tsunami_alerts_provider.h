#pragma once

#include <QList>

#include "models/tsunami_alert.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The tsunami alerts to show: the drill alerts first, then the live ones.
// Derived from the live list of earthquakeProvider and the drill list of
// trainingProvider; recomputed only when one of those lists is another object.
class TsunamiAlertsNotifier : public Notifier<QList<TsunamiAlert>> {
public:
    explicit TsunamiAlertsNotifier(ProviderScope& scope);

private:
    void recompute();

    QList<TsunamiAlert> m_live;
    QList<TsunamiAlert> m_drill;
};

extern const Provider<TsunamiAlertsNotifier> tsunamiAlertsProvider;

}  // namespace varnek
