#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "products/jma_xml_report.h"
#include "state/sources/jma_observed_intensity_provider.h"

namespace varnek {

// The positions of the JMA intensity stations, to place the observations of a JMA report.
class JmaStationCatalog {
public:
    virtual ~JmaStationCatalog() = default;

    // Loads the positions once; later calls share the load.
    virtual QCoro::Task<void> ensureLoaded() = 0;
    virtual bool loaded() const = 0;
    // The known stations of the report with their intensities; none when no station matches.
    virtual std::optional<JmaObservedIntensity> observedFrom(const JmaXmlReport& report) const = 0;
};

}  // namespace varnek
