#pragma once

#include <QList>

#include "services/hypo/hypo_trigger.h"

namespace varnek {

// An online station near the triggered ones that has not triggered. Its silence
// speaks against trial hypocentres whose shaking it should already have felt.
struct HypoQuietStation {
    double lat = 0.0;
    double lon = 0.0;
    // Intensity at which the station would trigger: its baseline plus a noise margin.
    double levelThreshold = 0.0;
    // How far its silence can be trusted, 0..1.
    double weight = 0.0;
};

// The onsets of one event (or of a candidate pool) at one moment of the station cycle.
// Times are seconds after the earliest onset (that onset is 0).
struct HypoInput {
    QList<HypoTrigger> triggers{};  // by onset, earliest first
    QList<HypoQuietStation> quiet{};
    double nowRel = 0.0;  // the current time on the same scale
};

// The previous solution of the same event: where the next solve starts.
struct HypoSeed {
    double lat = 0.0;
    double lon = 0.0;
    double depthKm = 0.0;
};

}  // namespace varnek
