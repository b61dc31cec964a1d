#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

#include "io/insertion_ordered_map.h"
#include "models/earthquake_event.h"

namespace varnek {

class Clock;

// The aggregation's early-warning reports, one per report key (event id,
// "_", report number), with the times their lifetimes are measured from.
// Every map keeps insertion order; bookkeeping times keep their first value.
class EewReportStore {
public:
    // How one report is filed: whether it takes the place of the stored copy,
    // and the cancel time a cancellation notes (now when absent).
    struct Filing {
        bool store = true;
        std::optional<qint64> cancelAt{};
    };

    // The merged catalogue list as the active warnings read it: the preferred
    // report of each event that may show, in the order of first appearance.
    // Worked out once per list, so the emissions between lists (one per
    // warning, one every 3 s) read thousands of events at no cost.
    class Catalogue {
    public:
        Catalogue() = default;
        explicit Catalogue(QList<EarthquakeEvent> events);

    private:
        friend class EewReportStore;
        struct Best {
            const EarthquakeEvent* event;  // into m_events
            std::optional<qint64> origin;  // what its lifetime counts from
        };

        QList<EarthquakeEvent> m_events;  // held so the pointers stay valid
        std::vector<Best> m_best;
        QHash<QString, qsizetype> m_indexById;  // into m_best
    };

    explicit EewReportStore(Clock& clock) : m_clock(clock) {}

    static QString keyOf(const EarthquakeEvent& event);

    // Stores a report under its key (replacing an earlier copy in place) when
    // the filing says so, and notes in any case, at their first occurrence, the
    // key's first-seen time and the event's cancel and final-report times.
    void record(const EarthquakeEvent& report, const Filing& filing);
    void record(const EarthquakeEvent& report);
    // Forgets the report and its first-seen time.
    void remove(const QString& key);
    // Forgets the report only: its times stay until pruning.
    void removeKeepingTimes(const QString& key);
    // Replaces every report by revise(report) in place, times untouched.
    template <typename Revise>
    void reviseAll(Revise revise) {
        for (EarthquakeEvent& report : m_reports.values) {
            report = revise(std::as_const(report));
        }
    }

    bool contains(const QString& key) const { return m_reports.contains(key); }
    bool isEmpty() const { return m_reports.isEmpty(); }
    std::optional<EarthquakeEvent> reportAt(const QString& key) const;
    // Keys in store order.
    const QStringList& keys() const { return m_reports.order; }
    // Reports in store order.
    QList<EarthquakeEvent> reports() const;
    std::optional<qint64> firstSeenAt(const QString& key) const;
    std::optional<qint64> cancelledAt(const QString& eventId) const;
    std::optional<qint64> finalReportAt(const QString& eventId) const;

    // Forgets reports 660 s past the later of their origin and report time
    // (and those without either), then the times of events with no report left
    // and first-seen times older than 660 s whose report has gone.
    void pruneEew();
    // The warnings to show now, newest origin first: one report per event,
    // from the stored reports followed by the merged catalogue list.
    QList<EarthquakeEvent> activeEewNow(const Catalogue& catalogue) const;
    QList<EarthquakeEvent> activeEewNow(const QList<EarthquakeEvent>& catalogue) const {
        return activeEewNow(Catalogue(catalogue));
    }

private:
    Clock& m_clock;
    InsertionOrderedMap<EarthquakeEvent> m_reports;
    InsertionOrderedMap<qint64> m_firstSeen;
    InsertionOrderedMap<qint64> m_cancelTimes;
    InsertionOrderedMap<qint64> m_finalTimes;
};

}  // namespace varnek
