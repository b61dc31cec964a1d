#pragma once

#include <QString>

namespace varnek {

// One station onset as the local hypocentre estimator takes it.
struct HypoTrigger {
    QString stationId{};
    double lat = 0.0;
    double lon = 0.0;
    double onset = 0.0;             // on the estimator's relative time scale, s
    QString network{};              // the station's network kind
    double peakIntensity = 0.0;     // non-finite: none seen yet
    double onsetSigma = 0.0;        // s
    double confidence = 0.0;        // 0..1
    double quality = 0.5;           // 0..1
    double lagFactor = 0.0;         // 0..1; 0 switches the pick lag off
    double levelThreshold = -99.0;  // intensity units; -90 or less: unknown
};

}  // namespace varnek
