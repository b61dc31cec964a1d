#include "hazard/tsunami_gate.h"

#include <algorithm>

namespace varnek::tsunami_gate {

QString formalTsunamiGradeOf(const QString& region) {
    const qsizetype dot = region.lastIndexOf(u'·');
    if (dot < 0) {
        return {};
    }
    const QString grade = region.mid(dot + 1).trimmed();
    if (grade == u"MajorWarning" || grade == u"Warning" || grade == u"Watch") {
        return grade;
    }
    return {};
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
        if (!alert.issueTime.isEmpty() && !candidate.issueTime.isEmpty() &&
            candidate.issueTime > alert.issueTime) {
            continue;
        }
        const bool later =
            !best || candidate.issueTime > best->issueTime ||
            (candidate.issueTime == best->issueTime && candidate.serial > best->serial);
        if (later) {
            best = &candidate;
        }
    }
    return best;
}

}  // namespace varnek::tsunami_gate
