/*
 * Turns the probes of the running aggregation into status rows and reports them to the status
 * provider in one call. Nothing is reported while the screen is unmounted, without an aggregation,
 * or when there are no probes.
 */
#include "ui/home/home_screen_state.h"

#include <QDateTime>

#include "services/aggregation/aggregation_service.h"
#include "state/source_status_provider.h"

namespace varnek {

namespace {

SourceStatusEntry statusRow(const SourceProbe& probe) {
    SourceStatusEntry row;
    row.id = QStringLiteral("aggregation:") + probe.label;
    row.title = probe.label;
    row.group = probe.kind;
    // The order matters: ok wins over any status text, then "disabled" is told apart from other
    // texts, which count as errors. With neither ok nor a status, the row keeps its default
    // health.
    if (probe.ok) {
        row.health = SourceHealth::ok;
    } else if (probe.status == QLatin1String("disabled")) {
        row.health = SourceHealth::disabled;
    } else if (probe.status) {
        row.health = SourceHealth::error;
    }
    row.detail = QString::number(probe.count);
    if (probe.status) {
        row.error = probe.status;
    }
    if (probe.lastAt) {
        row.updatedAt = QDateTime::fromMSecsSinceEpoch(*probe.lastAt, Qt::UTC);
    }
    return row;
}

}  // namespace

void HomeScreenState::publishSourceStatus() {
    if (!mounted() || !m_agg) {
        return;
    }
    SourceStatusList rows;
    for (const SourceProbe& probe : m_agg->probes()) {
        rows.append(statusRow(probe));
    }
    if (!rows.isEmpty()) {
        m_scope.read(sourceStatusProvider).reportAll(rows);
    }
}

void HomeScreenState::reportPluginStatus() {}

}  // namespace varnek
