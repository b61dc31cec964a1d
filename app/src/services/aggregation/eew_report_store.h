#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "models/earthquake_event.h"

namespace varnek {

class Clock;

// The aggregation's early-warning reports, one per report key (event id,
// "_", report number), with the times their lifetimes are measured from.
// Every map keeps insertion order; bookkeeping times keep their first value.
class EewReportStore {
public:
    explicit EewReportStore(Clock& clock) : m_clock(clock) {}

    static QString keyOf(const EarthquakeEvent& event);

    // Stores a report under its key (replacing an earlier copy in place) and
    // notes, at their first occurrence, the key's first-seen time and the
    // event's cancel and final-report times.
    void record(const EarthquakeEvent& report);
    void remove(const QString& key);

    bool contains(const QString& key) const { return m_reports.contains(key); }
    // Reports in store order.
    QList<EarthquakeEvent> reports() const;
    std::optional<qint64> firstSeenAt(const QString& key) const;
    std::optional<qint64> cancelledAt(const QString& eventId) const;
    std::optional<qint64> finalReportAt(const QString& eventId) const;

    // Forgets reports 660 s past the later of their origin and report time
    // (and those without either), then the times of events with no report left.
    void pruneEew();
    // The warnings to show now, newest origin first: one report per event,
    // from the stored reports followed by the merged catalogue list.
    QList<EarthquakeEvent> activeEewNow(const QList<EarthquakeEvent>& catalogue) const;

private:
    // A text-keyed map that remembers the order of first insertion.
    template <typename V>
    struct OrderedMap {
        QStringList order;
        QHash<QString, V> values;

        bool contains(const QString& key) const { return values.contains(key); }
        void insert(const QString& key, V value);
        void insertFirst(const QString& key, V value);
        void remove(const QString& key);
    };

    Clock& m_clock;
    OrderedMap<EarthquakeEvent> m_reports;
    OrderedMap<qint64> m_firstSeen;
    OrderedMap<qint64> m_cancelTimes;
    OrderedMap<qint64> m_finalTimes;
};

}  // namespace varnek
