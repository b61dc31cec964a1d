/*
 * Builds a summary of warnings, tsunami alerts and earthquakes from the provider scope and passes
 * it to the sink. A push compares the summary with the last one sent and drops it when they match.
 */
#include "app/home_widget_sync.h"

#include <QDateTime>

#include "services/desktop/home_widget_service.h"
#include "state/clock_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/tsunami_alerts_provider.h"
#include "ui/widgets/sole_child.h"

namespace varnek {

HomeWidgetSync::HomeWidgetSync(ProviderScope& scope, std::unique_ptr<QWidget> child,
                               HomeWidgetService& sink, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_sink(sink) {
    setSoleChild(*this, std::move(child));
}

void HomeWidgetSync::push(bool force) {
    const std::shared_ptr<const EarthquakeSnapshot> snapshot = m_scope.watch(earthquakeProvider);
    const std::shared_ptr<const QList<TsunamiAlert>> tsunami = m_scope.watch(tsunamiAlertsProvider);
    // Comes before the force check, so even a forced push sends nothing for an empty state.
    if (snapshot->events.isEmpty() && snapshot->activeEews.isEmpty() && tsunami->isEmpty()) {
        return;
    }
    const qint64 nowMs = m_scope.read(clockProvider).get().nowMs();
    const nlohmann::ordered_json payload = home_widget_service::buildHomeWidgetPayload(
        snapshot->activeEews, *tsunami, snapshot->events, QDateTime::fromMSecsSinceEpoch(nowMs));
    nlohmann::ordered_json withoutTime = payload;
    // The build time would make every summary differ, so it is removed from the copy used for
    // comparing; the sink still gets it.
    withoutTime.erase("updatedAt");
    std::string text = withoutTime.dump();
    if (!force && m_lastPayload == text) {
        return;
    }
    m_lastPayload = std::move(text);
    m_sink.push(payload);
}

}  // namespace varnek
