#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

struct EarthquakeEvent;

// How long an early warning stays on screen. Times are epoch milliseconds;
// an event's ISO texts that do not parse count as absent.
class EewLifetime {
public:
    static constexpr qint64 kCapMs = 330'000;              // after the origin, whatever happens
    static constexpr qint64 kCancelledMs = 10'000;         // after the cancel time
    static constexpr qint64 kLateFinalGraceMs = 15'000;    // after a late final report
    static constexpr qint64 kUnusableSurviveMs = 240'000;  // magnitude unusable
    static constexpr qint64 kForgetAfterMs = 2 * kCapMs;   // the store forgets a report

    // Shown now: hideAt is known and still ahead.
    static bool isActive(std::optional<qint64> cancelAt, const EarthquakeEvent& event,
                         std::optional<qint64> finalReportAt, qint64 nowMs,
                         std::optional<qint64> firstSeenAt);
    // Whether nothing can keep the event on screen any more: it has no usable
    // time or its cap has passed. Cheaper than isActive, and never true for an
    // event isActive would show.
    static bool beyondCap(const EarthquakeEvent& event, qint64 nowMs);
    // The same for an event's originOf.
    static bool beyondCap(std::optional<qint64> origin, qint64 nowMs);
    // What the lifetime counts from: the origin time, else the report time.
    static std::optional<qint64> originOf(const EarthquakeEvent& event);
    // From when the warning is hidden; nothing for an event without any time.
    static std::optional<qint64> hideAt(std::optional<qint64> cancelAt,
                                        const EarthquakeEvent& event,
                                        std::optional<qint64> finalReportAt, qint64 nowMs,
                                        std::optional<qint64> firstSeenAt);
    // How long after its origin a warning of this magnitude is shown, in ms.
    static qint64 surviveOf(double magnitude);
    // Sources known to close an event with a final report.
    static bool hasFinalReport(const QString& source);

private:
    static qint64 cap(qint64 a, qint64 b);
};

}  // namespace varnek
