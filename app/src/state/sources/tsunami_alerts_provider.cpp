/*
 * Joins the training drill's tsunami alerts with the live ones in a single list. It keeps both
 * source lists and rebuilds the result when either source hands over a different one, so snapshots
 * published for other reasons, such as new events, cause no rebuild.
 */
#include "state/sources/tsunami_alerts_provider.h"

#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"

namespace varnek {

TsunamiAlertsNotifier::TsunamiAlertsNotifier(ProviderScope& scope)
    : Notifier<QList<TsunamiAlert>>(std::make_shared<const QList<TsunamiAlert>>()),
      m_live(scope.watch(earthquakeProvider)->tsunami),
      m_drill(scope.watch(trainingProvider)->tsunamiAlerts) {
    recompute();
    // Identity, not equality: the lists are shared and never changed in place,
    // so sharing the same data means the same list.
    scope.listen(earthquakeProvider, this, [this](const auto& snapshot) {
        if (!snapshot->tsunami.isSharedWith(m_live)) {
            m_live = snapshot->tsunami;
            recompute();
        }
    });
    scope.listen(trainingProvider, this, [this](const auto& training) {
        if (!training->tsunamiAlerts.isSharedWith(m_drill)) {
            m_drill = training->tsunamiAlerts;
            recompute();
        }
    });
}

void TsunamiAlertsNotifier::recompute() {
    // Without a drill the live list is passed on as it is, sharing its data instead of being
    // copied.
    if (m_drill.isEmpty()) {
        setState(m_live);
        return;
    }
    QList<TsunamiAlert> alerts;
    alerts.reserve(m_drill.size() + m_live.size());
    // Drill alerts come first: 2 drill and 3 live alerts give 5, with the live ones at indexes 2
    // to 4.
    alerts.append(m_drill);
    alerts.append(m_live);
    setState(std::move(alerts));
}

const Provider<TsunamiAlertsNotifier> tsunamiAlertsProvider{
    [](ProviderScope& scope) { return std::make_unique<TsunamiAlertsNotifier>(scope); }};

}  // namespace varnek
