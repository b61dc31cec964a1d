#pragma once

#include <qcoro/qcorotask.h>

namespace varnek::travel_time {

// Loads the shipped travel-time tables: the native core's (when there is a core),
// then the app's JMA2001 table. Files are read and the JMA2001 text parsed on a
// worker; the tables are put in place on the calling (main) thread. A missing or
// unusable file leaves the modules on their fixed-speed fallbacks, silently: the
// readers log the lines they refuse.
QCoro::Task<void> loadShippedTravelTables();

}  // namespace varnek::travel_time
