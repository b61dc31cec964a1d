#pragma once

#include <QList>

#include <nlohmann/json_fwd.hpp>

#include "models/noaa_tsunami_message.h"
#include "products/jma/jma_xml_report.h"
#include "state/sources/jma_observed_intensity_provider.h"

namespace varnek {

class ProviderScope;

// The official bulletins of a scenario, read from its top level:
//   "jmaXmlReports": [{"title", "infoKind", "category", "eventId", "reportTime", "headline",
//                      "areas", "areaCodes", "latitude", "longitude", "magnitude",
//                      "maxIntensity"}...]
//   "noaaMessages": [{"level", "issuedAt", "cancelled", "lat", "lon", "location", "countries",
//                     "segments": [{"level", "zones"}...],
//                     "forecastSites": [{"name", "lat", "lon"}...]}...]
//   "jmaObserved": [{"lat", "lon", "intensity"}...]
struct ScenarioBulletins {
    QList<JmaXmlReport> jmaXmlReports;
    QList<NoaaTsunamiMessage> noaaMessages;
    std::optional<JmaObservedIntensity> jmaObserved;

    // Throws std::runtime_error for a value of the wrong kind.
    static ScenarioBulletins read(const nlohmann::json& scenario);
    void publish(ProviderScope& scope) const;
};

}  // namespace varnek
