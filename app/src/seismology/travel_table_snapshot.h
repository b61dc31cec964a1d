#pragma once

#include <memory>

#include "seismology/travel_time.h"

namespace varnek {
class JmaTravelTable;
}

namespace varnek::travel_time {

// The travel-time tables the app holds, copied at one moment so that they answer on any
// thread and keep answering the same however the app's tables change afterwards: a
// snapshot's travelTimeFor gives what travel_time::travelTimeFor gave when it was taken.
// The native core's table is copied by sampling the core at the nodes of the JMA2001 grid
// (the shipped tables share that grid); a snapshot taken without a JMA2001 table has no
// copy of the core's table either and answers outside Japan with the two-layer model.
class TravelTableSnapshot {
public:
    // Main thread: reads the app's JMA2001 table and the native core.
    static std::shared_ptr<const TravelTableSnapshot> take();

    // A source that keeps the snapshot alive as long as it lives itself.
    static TravelTimeSource sourceOf(std::shared_ptr<const TravelTableSnapshot> snapshot);

    // The function for an epicentre; it uses the snapshot and is valid while that lives.
    TravelTimeFunction travelTimeFor(double epicenterLat, double epicenterLon) const;
    double globalTravelTime(double depthKm, double distanceKm, bool sWave) const;

    ~TravelTableSnapshot();

private:
    struct SampledGrid;
    TravelTableSnapshot();

    std::shared_ptr<const JmaTravelTable> m_jma;
    std::unique_ptr<const SampledGrid> m_global;
};

}  // namespace varnek::travel_time
