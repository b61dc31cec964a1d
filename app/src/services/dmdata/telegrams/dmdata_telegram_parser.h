#pragma once

#include <QString>

#include <optional>

#include "models/earthquake_event.h"
#include "models/tsunami_alert.h"
#include "products/jma/jma_xml_report.h"
#include "services/dmdata/telegrams/dmdata_telegram.h"

namespace varnek {

class Clock;

// An earthquake-information telegram read twice: as an entry of the earthquake
// list and as the bulletin it is.
struct DmdataEarthquakeInfo {
    EarthquakeEvent event;
    JmaXmlReport report;
};

// Turns DMDATA telegrams into the app's models. Holds only its clock, which
// gives the time of a telegram whose own time does not read; the parse
// methods may run on a worker when that clock's reads are safe there.
// A body that is not well-formed XML throws FormatError.
class DmdataTelegramParser {
public:
    explicit DmdataTelegramParser(const Clock& clock) : m_clock(clock) {}

    // The early warning of a "VXSE45" report; none for training and test
    // reports and for a report without an event id.
    std::optional<EarthquakeEvent> parseEew(const DmdataTelegram& telegram) const;
    // None when the geophysical parser gives no report.
    std::optional<DmdataEarthquakeInfo> parseEarthquake(const DmdataTelegram& telegram) const;
    std::optional<TsunamiAlert> parseTsunami(const DmdataTelegram& telegram) const;

private:
    // A date-time with or without offset (none: local time) in UTC ISO form;
    // the clock's time for a text that does not read.
    QString toUtcIso(const QString& text) const;

    const Clock& m_clock;
};

}  // namespace varnek
