#pragma once

#include <QList>
#include <QString>

#include "models/tsunami_alert.h"

// Which coastal grades a tsunami bulletin carries, which earlier bulletin an
// observation report takes them from, and whether the map has any tsunami to show.
namespace varnek::tsunami_gate {

// The part after the last "·" of a region text, trimmed, when it is "MajorWarning",
// "Warning" or "Watch"; else "".
QString formalTsunamiGradeOf(const QString& region);
// The same with "Forecast" too.
QString mappableTsunamiGradeOf(const QString& region);
// The forecast-area name of a region text: the part before the first "·", trimmed.
QString tsunamiAreaOf(const QString& region);

bool hasFormalTsunamiGrade(const TsunamiAlert& alert);

// A JMA bulletin that reports observed or estimated waves and grades no region: it is
// not cancelled and has stations or an "Estimation" area.
bool isTsunamiObservationReport(const TsunamiAlert& alert);

// The earlier graded bulletin of the same event whose grades an observation report
// inherits: the latest issue time not after the report's, then the higher serial, then
// the first listed. None for any other bulletin, without an event id, or when any
// bulletin of the event is cancelled. The answer points into alerts.
const TsunamiAlert* previousGradedReport(const TsunamiAlert& alert,
                                         const QList<TsunamiAlert>& alerts);

// Some observation report of the list inherits grades from an earlier bulletin of it.
bool hasInheritedTsunamiGrades(const QList<TsunamiAlert>& alerts);

// Some latest report of the list is live and a drill, warns, grades a region for
// the map, or names regions under a level.
bool hasActiveTsunamiAlert(const QList<TsunamiAlert>& alerts);

}  // namespace varnek::tsunami_gate
