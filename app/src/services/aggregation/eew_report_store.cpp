/*
 * Keeps early-warning reports by event id and report number, along with the times they were first
 * seen, cancelled or closed, and works out which warnings are active. Reports enter through record
 * and leave through the remove methods or pruneEew. activeEewNow picks one preferred report per
 * event, lets the merged catalogue's report compete with it, and asks EewLifetime whether the
 * winner still shows. First-seen times belong to a single report, while cancel and final times
 * belong to the whole event.
 */
#include "services/aggregation/eew_report_store.h"

#include <QSet>

#include <algorithm>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/eew_lifetime.h"

namespace varnek {
namespace {

// The instant a report is aged by: the later of its origin and report time.
std::optional<qint64> ageTimeOf(const EarthquakeEvent& report) {
    const std::optional<qint64> origin = iso_time::parse(report.originTime);
    const std::optional<qint64> reported = iso_time::parse(report.reportTime);
    if (origin && reported) {
        return std::max(*origin, *reported);
    }
    return origin ? origin : reported;
}

// Whether an event may be shown as a warning at all: never with an "EARLTEST"
// id, otherwise when cancelled or with an estimated intensity.
bool mayShow(const EarthquakeEvent& candidate) {
    if (candidate.id.contains(QLatin1String("EARLTEST"))) {
        return false;
    }
    // NaN is not above zero either.
    return candidate.cancelled || candidate.maxEstimatedIntensity.value_or(0.0) > 0.0;
}

}  // namespace

// Event "E1" with report number 3 gives "E1_3". Removal by prefix in the aggregation service
// relies on this form.
QString EewReportStore::keyOf(const EarthquakeEvent& event) {
    return event.id + QLatin1Char('_') + QString::number(event.reportNum);
}

void EewReportStore::record(const EarthquakeEvent& report, const Filing& filing) {
    const qint64 nowMs = m_clock.nowMs();
    const QString key = keyOf(report);
    // A report that lost to the stored one skips only this step; its times below are still noted.
    if (filing.store) {
        m_reports.insert(key, report);
    }
    m_firstSeen.insertFirst(key, nowMs);
    // Cancellation is tested first, so a cancelled report that also carries a final message counts
    // as cancelled and sets no final time.
    if (report.cancelled) {
        m_cancelTimes.insertFirst(report.id, filing.cancelAt.value_or(nowMs));
    } else if (report.finalMessage && !report.finalMessage->isEmpty()) {
        m_finalTimes.insertFirst(report.id, nowMs);
    }
}

void EewReportStore::record(const EarthquakeEvent& report) {
    record(report, Filing{});
}

void EewReportStore::remove(const QString& key) {
    m_reports.remove(key);
    m_firstSeen.remove(key);
}

// Leaves the first-seen entry without a report; pruneEew clears it once it is old enough.
void EewReportStore::removeKeepingTimes(const QString& key) {
    m_reports.remove(key);
}

std::optional<EarthquakeEvent> EewReportStore::reportAt(const QString& key) const {
    return m_reports.valueAt(key);
}

QList<EarthquakeEvent> EewReportStore::reports() const {
    QList<EarthquakeEvent> list;
    list.reserve(m_reports.order.size());
    for (const QString& key : m_reports.order) {
        list.append(m_reports.values.value(key));
    }
    return list;
}

std::optional<qint64> EewReportStore::firstSeenAt(const QString& key) const {
    return m_firstSeen.valueAt(key);
}

std::optional<qint64> EewReportStore::cancelledAt(const QString& eventId) const {
    return m_cancelTimes.valueAt(eventId);
}

std::optional<qint64> EewReportStore::finalReportAt(const QString& eventId) const {
    return m_finalTimes.valueAt(eventId);
}

// Drops reports whose later time is more than 660 s old, or that have no usable time, then the
// times nothing refers to any more. The reports must go first, since the later steps ask which
// keys and events remain.
void EewReportStore::pruneEew() {
    const qint64 cutoff = m_clock.nowMs() - EewLifetime::kForgetAfterMs;
    // Iterates a copy because remove changes the order list.
    const QStringList keys = m_reports.order;
    for (const QString& key : keys) {
        const std::optional<qint64> aged = ageTimeOf(m_reports.values.value(key));
        if (!aged || *aged < cutoff) {
            remove(key);
        }
    }
    const QStringList seenKeys = m_firstSeen.order;
    for (const QString& key : seenKeys) {
        // An entry without a report lives on until its own time passes the cutoff, so a report
        // taken out by removeKeepingTimes can come back with its first-seen time.
        if (!m_reports.contains(key) && m_firstSeen.values.value(key) < cutoff) {
            m_firstSeen.remove(key);
        }
    }
    QSet<QString> ids;
    for (const EarthquakeEvent& report : std::as_const(m_reports.values)) {
        ids.insert(report.id);
    }
    for (InsertionOrderedMap<qint64>* times : {&m_cancelTimes, &m_finalTimes}) {
        const QStringList timed = times->order;
        for (const QString& id : timed) {
            // Cancel and final times go as soon as no report of the event is stored, whatever
            // their age.
            if (!ids.contains(id)) {
                times->remove(id);
            }
        }
    }
}

// Reduces the list to one preferred report per event id, worked out once so that activeEewNow need
// not scan the whole list each time. The entries point into m_events, so that list must not be
// changed while they are in use.
EewReportStore::Catalogue::Catalogue(QList<EarthquakeEvent> events) : m_events(std::move(events)) {
    for (const EarthquakeEvent& event : std::as_const(m_events)) {
        if (!mayShow(event)) {
            continue;
        }
        const auto found = m_indexById.constFind(event.id);
        if (found == m_indexById.cend()) {
            // The size before the push is the index the new entry will get.
            m_indexById.insert(event.id, qsizetype(m_best.size()));
            m_best.push_back({&event, EewLifetime::originOf(event)});
        } else if (Best& best = m_best[std::size_t(*found)];
                   AggregationService::preferReport(event, *best.event)) {
            best = {&event, EewLifetime::originOf(event)};
        }
    }
}

// Selects first and tests lifetimes afterwards. An event is judged by its preferred report alone,
// so an older report cannot keep a warning up after its cancellation has run out.
QList<EarthquakeEvent> EewReportStore::activeEewNow(const Catalogue& catalogue) const {
    const qint64 nowMs = m_clock.nowMs();
    // By address: the stored reports are copied only when shown.
    QStringList takenIds;
    QHash<QString, const EarthquakeEvent*> taken;
    for (const QString& key : m_reports.order) {
        const EarthquakeEvent& report = *m_reports.values.constFind(key);
        if (!mayShow(report)) {
            continue;
        }
        const auto found = taken.find(report.id);
        if (found == taken.end()) {
            takenIds.append(report.id);
            taken.insert(report.id, &report);
        } else if (AggregationService::preferReport(report, **found)) {
            *found = &report;
        }
    }
    // The catalogue's preferred report of an event stands against the stored
    // one as each of its reports would have, one after the other: preferReport
    // keeps the best, and of equals always the later or always the earlier.
    for (const QString& id : std::as_const(takenIds)) {
        const auto listed = catalogue.m_indexById.constFind(id);
        // A reference to the map's own entry, so assigning it swaps the winner in place. Every id
        // here was inserted above, so the lookup adds nothing.
        const EarthquakeEvent*& best = taken[id];
        if (listed != catalogue.m_indexById.cend()) {
            const EarthquakeEvent& candidate = *catalogue.m_best[std::size_t(*listed)].event;
            if (AggregationService::preferReport(candidate, *best)) {
                best = &candidate;
            }
        }
    }
    QList<EarthquakeEvent> active;
    const auto show = [&](const EarthquakeEvent& event) {
        // The first-seen time is looked up by the winner's own key and is absent when a catalogue
        // report was never filed here.
        if (EewLifetime::isActive(cancelledAt(event.id), event, finalReportAt(event.id), nowMs,
                                  firstSeenAt(keyOf(event)))) {
            active.append(event);
        }
    };
    for (const QString& id : std::as_const(takenIds)) {
        const EarthquakeEvent& event = *taken.value(id);
        if (!EewLifetime::beyondCap(event, nowMs)) {
            show(event);
        }
    }
    // Most of the catalogue is past its cap: spares building its keys.
    for (const Catalogue::Best& best : catalogue.m_best) {
        // Events with a stored report were already judged above; without the second test they
        // could appear twice.
        if (!EewLifetime::beyondCap(best.origin, nowMs) && !taken.contains(best.event->id)) {
            show(*best.event);
        }
    }
    // Origins are compared as text, newest first. Equal origins keep their order, with stored
    // events ahead of those known only from the catalogue.
    std::stable_sort(active.begin(), active.end(),
                     [](const EarthquakeEvent& a, const EarthquakeEvent& b) {
                         return a.originTime > b.originTime;
                     });
    return active;
}

}  // namespace varnek
