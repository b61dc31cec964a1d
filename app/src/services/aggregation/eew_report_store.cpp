#include "services/aggregation/eew_report_store.h"

#include <QSet>

#include <algorithm>

#include "core/clock.h"
#include "core/iso_time.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/eew_lifetime.h"

namespace varnek {
namespace {

template <typename V>
std::optional<V> valueIn(const QHash<QString, V>& values, const QString& key) {
    const auto found = values.constFind(key);
    return found == values.constEnd() ? std::nullopt : std::optional<V>(*found);
}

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

template <typename V>
void EewReportStore::OrderedMap<V>::insert(const QString& key, V value) {
    if (!values.contains(key)) {
        order.append(key);
    }
    values.insert(key, std::move(value));
}

template <typename V>
void EewReportStore::OrderedMap<V>::insertFirst(const QString& key, V value) {
    if (!values.contains(key)) {
        insert(key, std::move(value));
    }
}

template <typename V>
void EewReportStore::OrderedMap<V>::remove(const QString& key) {
    if (values.remove(key)) {
        order.removeOne(key);
    }
}

QString EewReportStore::keyOf(const EarthquakeEvent& event) {
    return event.id + QLatin1Char('_') + QString::number(event.reportNum);
}

void EewReportStore::record(const EarthquakeEvent& report) {
    const qint64 nowMs = m_clock.nowMs();
    const QString key = keyOf(report);
    m_reports.insert(key, report);
    m_firstSeen.insertFirst(key, nowMs);
    if (report.cancelled) {
        m_cancelTimes.insertFirst(report.id, nowMs);
    } else if (report.finalMessage && !report.finalMessage->isEmpty()) {
        m_finalTimes.insertFirst(report.id, nowMs);
    }
}

void EewReportStore::remove(const QString& key) {
    m_reports.remove(key);
    m_firstSeen.remove(key);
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
    return valueIn(m_firstSeen.values, key);
}

std::optional<qint64> EewReportStore::cancelledAt(const QString& eventId) const {
    return valueIn(m_cancelTimes.values, eventId);
}

std::optional<qint64> EewReportStore::finalReportAt(const QString& eventId) const {
    return valueIn(m_finalTimes.values, eventId);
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
    QSet<QString> ids;
    for (const EarthquakeEvent& report : std::as_const(m_reports.values)) {
        ids.insert(report.id);
    }
    for (OrderedMap<qint64>* times : {&m_cancelTimes, &m_finalTimes}) {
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
    QStringList takenIds;
    QHash<QString, EarthquakeEvent> taken;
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
            taken.insert(candidate.id, candidate);
        } else if (AggregationService::preferReport(candidate, *found)) {
            *found = candidate;
        }
    };
    for (const QString& key : m_reports.order) {
        consider(m_reports.values.value(key));
    }
    for (const EarthquakeEvent& event : catalogue) {
        consider(event);
    }
    QList<EarthquakeEvent> active;
    for (const QString& id : takenIds) {
        const EarthquakeEvent& event = taken.value(id);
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
