/*
 * Works out from region texts and report fields which bulletins carry coastal grades and whether a
 * list holds anything to show. The small text helpers read a grade or an area name out of a dotted
 * region text. The tests on one bulletin build on them, and the searches over a whole list build
 * on those tests. No state is kept between calls, and an empty string or a null pointer stands for
 * "none".
 */
#include "hazard/tsunami_gate.h"

#include <algorithm>

#include "models/tsunami_series.h"

namespace varnek::tsunami_gate {
namespace {

// The part after the last "·", trimmed; none without a dot.
QString lastDottedPartOf(const QString& region) {
    // "A·B·Warning" gives "Warning". A text without a dot gives nothing, so a region that is only
    // the word "Warning" counts as ungraded.
    const qsizetype dot = region.lastIndexOf(u'·');
    return dot < 0 ? QString() : region.mid(dot + 1).trimmed();
}

bool isFormalTsunamiGrade(const QString& grade) {
    return grade == u"MajorWarning" || grade == u"Warning" || grade == u"Watch";
}

}  // namespace

QString formalTsunamiGradeOf(const QString& region) {
    QString grade = lastDottedPartOf(region);
    return isFormalTsunamiGrade(grade) ? grade : QString();
}

QString mappableTsunamiGradeOf(const QString& region) {
    QString grade = lastDottedPartOf(region);
    // "Forecast" is accepted here but not in the formal test, so a bulletin with only forecast
    // regions can still count as an observation report and is never a source of inherited grades.
    return isFormalTsunamiGrade(grade) || grade == u"Forecast" ? grade : QString();
}

QString tsunamiAreaOf(const QString& region) {
    return region.section(u'·', 0, 0).trimmed();
}

bool hasFormalTsunamiGrade(const TsunamiAlert& alert) {
    return std::any_of(alert.regions.begin(), alert.regions.end(), [](const QString& region) {
        return !formalTsunamiGradeOf(region).isEmpty();
    });
}

bool isTsunamiObservationReport(const TsunamiAlert& alert) {
    if (alert.cancelled || !alert.source.contains(u"JMA") || hasFormalTsunamiGrade(alert)) {
        return false;
    }
    return !alert.stations.isEmpty() ||
           std::any_of(alert.areas.begin(), alert.areas.end(),
                       [](const TsunamiAreaInfo& area) { return area.section == u"Estimation"; });
}

const TsunamiAlert* previousGradedReport(const TsunamiAlert& alert,
                                         const QList<TsunamiAlert>& alerts) {
    if (alert.eventId.isEmpty() || !isTsunamiObservationReport(alert)) {
        return nullptr;
    }
    // One cancelled bulletin of the event anywhere in the list ends the inheritance, whatever its
    // issue time or serial.
    const bool eventCancelled =
        std::any_of(alerts.begin(), alerts.end(), [&](const TsunamiAlert& other) {
            return other.cancelled && other.eventId == alert.eventId;
        });
    if (eventCancelled) {
        return nullptr;
    }
    const TsunamiAlert* best = nullptr;
    for (const TsunamiAlert& candidate : alerts) {
        // The report itself grades no region, so it never passes as its own candidate.
        if (candidate.cancelled || candidate.eventId != alert.eventId ||
            !hasFormalTsunamiGrade(candidate)) {
            continue;
        }
        // The time check needs both issue times; when either is empty the candidate stays in the
        // running. Equal times pass too.
        if (!alert.issueTime.isEmpty() && !candidate.issueTime.isEmpty() &&
            candidate.issueTime > alert.issueTime) {
            continue;
        }
        // Both comparisons are strict, so a full tie keeps the candidate listed first. With equal
        // issue times, serial 3 replaces serial 2.
        const bool later =
            !best || candidate.issueTime > best->issueTime ||
            (candidate.issueTime == best->issueTime && candidate.serial > best->serial);
        if (later) {
            // This is the address of the list's own element, so the caller must keep the list
            // alive and unchanged while using the result.
            best = &candidate;
        }
    }
    return best;
}

bool hasInheritedTsunamiGrades(const QList<TsunamiAlert>& alerts) {
    return std::any_of(alerts.begin(), alerts.end(), [&alerts](const TsunamiAlert& alert) {
        return previousGradedReport(alert, alerts) != nullptr;
    });
}

bool hasActiveTsunamiAlert(const QList<TsunamiAlert>& alerts) {
    const QList<TsunamiAlert> latest = tsunami_series::latestTsunamiReports(alerts);
    return std::any_of(latest.begin(), latest.end(), [](const TsunamiAlert& alert) {
        if (alert.cancelled) {
            return false;
        }
        const bool mappable = std::any_of(
            alert.regions.begin(), alert.regions.end(),
            [](const QString& region) { return !mappableTsunamiGradeOf(region).isEmpty(); });
        return alert.drill || alert.hasWarning() || mappable ||
               (!alert.regions.isEmpty() && !alert.level.trimmed().isEmpty());
    });
}

}  // namespace varnek::tsunami_gate
