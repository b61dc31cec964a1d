#pragma once

#include <QList>
#include <QString>

namespace varnek {

// One catalogue station with its intensity in the newest JMA earthquake report.
struct JmaObservedStation {
    double latitude = 0.0;
    double longitude = 0.0;
    QString intensity{};  // JMA class text
};

struct JmaObservedIntensity {
    QList<JmaObservedStation> stations{};
};

}  // namespace varnek
