#pragma once

#include "geocode/region_db.h"
#include "seismic/forecast_reach.h"
#include "seismic/travel_time.h"

#include <vector>

// The opaque handle behind the C interface's Core*. It holds the loaded tables
// and what the last table text left out, nothing else: no lock, no cache.
struct Core {
    varnek_core::seismic::travel_time::TravelTimeTable travel_table;
    std::vector<varnek_core::seismic::travel_time::SkippedLine> travel_table_skipped;
    varnek_core::geocode::RegionDb region_db;
    varnek_core::seismic::forecast::KeptRegions forecast_regions;
};
