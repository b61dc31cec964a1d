#pragma once

#include <QList>
#include <QString>

#include "models/tsunami_alert.h"

// Which coastal grades a tsunami bulletin carries, and which earlier bulletin an
// observation report takes them from.
namespace varnek::tsunami_gate {

// The part after the last "·" of a region text, trimmed, when it is "MajorWarning",
// "Warning" or "Watch"; else "".
QString formalTsunamiGradeOf(const QString& region);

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

}  // namespace varnek::tsunami_gate
