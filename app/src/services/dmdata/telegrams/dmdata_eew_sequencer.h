#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include "models/earthquake_event.h"

namespace varnek {

// Keeps the early warnings of each event in order: a report passes only when
// its number is above every accepted one, and nothing passes after the
// event's cancellation, which itself passes once whatever its number.
class DmdataEewSequencer {
public:
    // Whether the report is new; what it accepts it records.
    bool shouldAccept(const EarthquakeEvent& event);

private:
    QHash<QString, qint64> m_lastSerialById;
    QSet<QString> m_cancelledIds;
};

}  // namespace varnek
