#pragma once

#include "geocode/region_db.h"
#include "seismic/travel_time.h"

// The opaque handle behind the C interface's Core*. It holds the loaded tables
// and nothing else: no lock, no cache, no error state.
struct Core {
    varnek_core::seismic::travel_time::TravelTimeTable travel_table;
    varnek_core::geocode::RegionDb region_db;
};
