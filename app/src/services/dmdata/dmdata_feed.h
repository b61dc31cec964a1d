#pragma once

#include <QList>

#include <optional>

#include "models/earthquake_event.h"
#include "models/tsunami_alert.h"
#include "products/jma/jma_xml_report.h"

namespace varnek {

// One delivery of the DMDATA client.
struct DmdataFeed {
    std::optional<EarthquakeEvent> eew{};    // an accepted early warning
    std::optional<EarthquakeEvent> event{};  // the earthquake of an information telegram
    QList<TsunamiAlert> tsunamiAlerts{};
    QList<JmaXmlReport> reports{};
};

}  // namespace varnek
