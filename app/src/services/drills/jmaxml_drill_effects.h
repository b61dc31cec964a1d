#pragma once

#include <QString>

#include <optional>

#include "models/tsunami_alert.h"
#include "products/jma/jma_xml_report.h"
#include "services/drills/jmaxml_sample.h"

namespace varnek {

class Clock;

// Where a drill earthquake of a sample strikes.
struct EarthquakeDrill {
    double latitude = 0.0;
    double longitude = 0.0;
    double depthKm = 0.0;
    double magnitude = 0.0;
    QString name;
};

// What running a sample injects: an earthquake sample's hypocentre, a tsunami
// sample's alert, a volcano sample's bulletin; never more than one.
struct JmaXmlDrillEffects {
    std::optional<EarthquakeDrill> earthquake;
    std::optional<TsunamiAlert> tsunami;
    std::optional<JmaXmlReport> report;

    // The effects of the sample's telegram by its category; none for weather
    // and other samples. Fails with FormatError for a telegram that does not
    // read. The clock is the tsunami reader's.
    static JmaXmlDrillEffects parse(const JmaXmlSample& sample, const QString& xml,
                                    const Clock& clock);

    // The hypocentre of an earthquake telegram (first Coordinate, ISO 6709),
    // or none when it holds no readable one.
    static std::optional<EarthquakeDrill> earthquakeOf(const QString& xml);
};

}  // namespace varnek
