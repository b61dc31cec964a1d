/*
 * Reduces a stream of bulletins to the current ones in two passes over the same list. The first
 * finds the newest report of each event and notes the events that end in a cancellation; the
 * second drops the other reports of those events and keeps the newest per event and kind. Both
 * passes store through NewestByKey, where isNewerReport decides on replacement.
 */
#include "models/tsunami_series.h"

#include <QHash>
#include <QSet>

namespace varnek::tsunami_series {
namespace {

// Is a a newer report than b: later issue time, else larger serial (when both
// have one), else the cancellation, else the later report time.
bool isNewerReport(const TsunamiAlert& a, const TsunamiAlert& b) {
    // Text order equals time order only for the fixed-width form within one source. The keys
    // contain the source, which keeps different forms apart.
    const int byIssueTime = QString::compare(a.issueTime, b.issueTime, Qt::CaseSensitive);
    if (byIssueTime != 0) {
        return byIssueTime > 0;
    }
    if (a.serial > 0 && b.serial > 0 && a.serial != b.serial) {
        return a.serial > b.serial;
    }
    if (a.cancelled != b.cancelled) {
        return a.cancelled;
    }
    // Without a report time a does not win, and equal times do not either, so a full tie leaves
    // the stored alert in place.
    if (!a.reportedAt) {
        return false;
    }
    return !b.reportedAt || *a.reportedAt > *b.reportedAt;
}

QString eventKeyOf(const TsunamiAlert& alert) {
    if (alert.eventId.isEmpty()) {
        return QString();
    }
    return alert.source + u'|' + alert.eventId;
}

// Drills and cancellations count as warnings even without a warning word or regions, so a
// cancellation competes in the same series as the warning it ends.
bool isWarningReport(const TsunamiAlert& alert) {
    return alert.hasWarning() || alert.cancelled || alert.drill || !alert.regions.isEmpty();
}

// Newest alerts kept per key, in the order their keys were first stored.
class NewestByKey {
public:
    void offer(const QString& key, const TsunamiAlert& alert) {
        const auto found = m_indexByKey.constFind(key);
        if (found == m_indexByKey.constEnd()) {
            // The current size is the index the alert is about to take, so this must run before
            // the append. A later replacement reuses that slot, which preserves the first-seen
            // order.
            m_indexByKey.insert(key, m_alerts.size());
            m_alerts.append(alert);
        } else if (isNewerReport(alert, m_alerts.at(*found))) {
            m_alerts[*found] = alert;
        }
    }
    const QList<TsunamiAlert>& alerts() const { return m_alerts; }

private:
    QHash<QString, qsizetype> m_indexByKey;
    QList<TsunamiAlert> m_alerts;
};

}  // namespace

QList<TsunamiAlert> latestTsunamiReports(const QList<TsunamiAlert>& alerts) {
    NewestByKey newestByEvent;
    for (const TsunamiAlert& alert : alerts) {
        const QString eventKey = eventKeyOf(alert);
        if (!eventKey.isEmpty()) {
            newestByEvent.offer(eventKey, alert);
        }
    }
    QSet<QString> cancelledEvents;
    for (const TsunamiAlert& newest : newestByEvent.alerts()) {
        if (newest.cancelled) {
            cancelledEvents.insert(eventKeyOf(newest));
        }
    }

    NewestByKey newestBySeries;
    qint64 anonymousCount = 0;
    for (const TsunamiAlert& alert : alerts) {
        const QString eventKey = eventKeyOf(alert);
        // If a warning issued at 10:00 is cancelled at 10:30, the warning and the event's
        // observations are skipped and the cancellation stays. Anonymous alerts have an empty key,
        // which is not put in the set, so they pass.
        if (!alert.cancelled && cancelledEvents.contains(eventKey)) {
            continue;
        }
        const QString kind =
            isWarningReport(alert) ? QStringLiteral("warning") : QStringLiteral("observation");
        // The running number gives every anonymous bulletin its own key, so even identical ones do
        // not replace each other.
        const QString seriesKey =
            eventKey.isEmpty() ? QStringLiteral("%1|%2|anonymous:%3")
                                     .arg(alert.source, kind, QString::number(anonymousCount++))
                               : eventKey + u'|' + kind;
        newestBySeries.offer(seriesKey, alert);
    }
    return newestBySeries.alerts();
}

}  // namespace varnek::tsunami_series
