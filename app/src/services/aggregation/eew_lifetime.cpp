/*
 * Computes the instant from which a warning is hidden, from its origin, magnitude, cancellation
 * and final report. hideAt makes the decision and isActive compares it with the clock, while
 * beyondCap is a quick test on the cap alone. The functions keep no state; the caller supplies the
 * recorded times.
 */
#include "services/aggregation/eew_lifetime.h"

#include <cmath>

#include "clock/iso_time.h"
#include "models/earthquake_event.h"

namespace varnek {
namespace {

// Beyond this the cap comes first anyway; it keeps huge magnitudes in range.
constexpr double kLongestSurviveMs = 1e12;

}  // namespace

bool EewLifetime::isActive(std::optional<qint64> cancelAt, const EarthquakeEvent& event,
                           std::optional<qint64> finalReportAt, qint64 nowMs,
                           std::optional<qint64> firstSeenAt) {
    const std::optional<qint64> hide = hideAt(cancelAt, event, finalReportAt, nowMs, firstSeenAt);
    return hide && nowMs < *hide;
}

bool EewLifetime::beyondCap(const EarthquakeEvent& event, qint64 nowMs) {
    return beyondCap(originOf(event), nowMs);
}

bool EewLifetime::beyondCap(std::optional<qint64> origin, qint64 nowMs) {
    return !origin || nowMs >= *origin + kCapMs;
}

// For magnitude 5 the survival is (15 * 5 + 130) * 1000 = 205,000 ms. A final report 100 s after
// the origin hides the warning at 205 s, one at 250 s hides it at 265 s, and one at 320 s would
// give 335 s but is capped at 330 s. A cancellation at 40 s hides it at 50 s.
std::optional<qint64> EewLifetime::hideAt(std::optional<qint64> cancelAt,
                                          const EarthquakeEvent& event,
                                          std::optional<qint64> finalReportAt, qint64 nowMs,
                                          std::optional<qint64> firstSeenAt) {
    const std::optional<qint64> origin = originOf(event);
    if (!origin) {
        return std::nullopt;
    }
    const qint64 capAt = *origin + kCapMs;
    if (event.cancelled) {
        return cap(cancelAt.value_or(firstSeenAt.value_or(nowMs)) + kCancelledMs, capAt);
    }
    const qint64 survive = surviveOf(event.magnitude);
    qint64 hide = *origin + survive;
    if (!finalReportAt) {
        if (hasFinalReport(event.source)) {
            hide = capAt;  // kept up to the cap until the final report comes
        }
    } else if (*finalReportAt - *origin >= survive) {
        hide = *finalReportAt + kLateFinalGraceMs;
    }
    return cap(hide, capAt);
}

qint64 EewLifetime::surviveOf(double magnitude) {
    // The finite test comes first because NaN would pass the comparison with zero.
    if (!std::isfinite(magnitude) || magnitude <= 0) {
        return kUnusableSurviveMs;
    }
    return qint64(std::round(std::min((15 * magnitude + 130) * 1000, kLongestSurviveMs)));
}

bool EewLifetime::hasFinalReport(const QString& source) {
    return source.contains(QLatin1String("JMA")) || source.contains(QLatin1String("Trem"));
}

std::optional<qint64> EewLifetime::originOf(const EarthquakeEvent& event) {
    if (const std::optional<qint64> origin = iso_time::parse(event.originTime)) {
        return origin;
    }
    return iso_time::parse(event.reportTime);
}

qint64 EewLifetime::cap(qint64 a, qint64 b) {
    return a < b ? a : b;
}

}  // namespace varnek
