#include "services/aggregation/eew_report_store.h"

#include <QSet>

#include <algorithm>

#include "core/clock.h"
#include "core/iso_time.h"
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

}  // namespace

QString EewReportStore::keyOf(const EarthquakeEvent& event) {
    return event.id + QLatin1Char('_') + QString::number(event.reportNum);
}

void EewReportStore::record(const EarthquakeEvent& report, const Filing& filing) {
    const qint64 nowMs = m_clock.nowMs();
    const QString key = keyOf(report);
    if (filing.store) {
        m_reports.insert(key, report);
    }
    m_firstSeen.insertFirst(key, nowMs);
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

void EewReportStore::pruneEew() {
    const qint64 cutoff = m_clock.nowMs() - EewLifetime::kForgetAfterMs;
    const QStringList keys = m_reports.order;
    for (const QString& key : keys) {
        const std::optional<qint64> aged = ageTimeOf(m_reports.values.value(key));
        if (!aged || *aged < cutoff) {
            remove(key);
        }
    }
    const QStringList seenKeys = m_firstSeen.order;
    for (const QString& key : seenKeys) {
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
            if (!ids.contains(id)) {
                times->remove(id);
            }
        }
    }
}

QList<EarthquakeEvent> EewReportStore::activeEewNow(const QList<EarthquakeEvent>& catalogue) const {
    const qint64 nowMs = m_clock.nowMs();
    // By address: the catalogue holds thousands of events and most are only looked at.
    QStringList takenIds;
    QHash<QString, const EarthquakeEvent*> taken;
    const auto consider = [&](const EarthquakeEvent& candidate) {
        if (candidate.id.contains(QLatin1String("EARLTEST"))) {
            return;
        }
        // NaN is not above zero either.
        if (!candidate.cancelled && !(candidate.maxEstimatedIntensity.value_or(0.0) > 0.0)) {
            return;
        }
        const auto found = taken.find(candidate.id);
        if (found == taken.end()) {
            takenIds.append(candidate.id);
            taken.insert(candidate.id, &candidate);
        } else if (AggregationService::preferReport(candidate, **found)) {
            *found = &candidate;
        }
    };
    for (const QString& key : m_reports.order) {
        consider(*m_reports.values.constFind(key));
    }
    for (const EarthquakeEvent& event : catalogue) {
        consider(event);
    }
    QList<EarthquakeEvent> active;
    for (const QString& id : takenIds) {
        const EarthquakeEvent& event = *taken.value(id);
        if (EewLifetime::beyondCap(event, nowMs)) {
            continue;  // most of the catalogue: spares building its keys
        }
        if (EewLifetime::isActive(cancelledAt(id), event, finalReportAt(id), nowMs,
                                  firstSeenAt(keyOf(event)))) {
            active.append(event);
        }
    }
    std::stable_sort(active.begin(), active.end(),
                     [](const EarthquakeEvent& a, const EarthquakeEvent& b) {
                         return a.originTime > b.originTime;
                     });
    return active;
}

}  // namespace varnek
