#pragma once

#include "services/dmdata/dmdata_capabilities.h"

namespace varnek {

// The DMDATA take-over switches: one object, owned by the gateway and read by
// everyone who decides whether a free source is taken over.
struct DmdataArbiter {
    bool enabled = false;             // DMDATA is switched on in the settings
    bool bound = false;               // credentials are bound
    bool connected = false;           // the socket reports a connection
    DmdataCapabilities contracted{};  // the last successful contract check
    bool dmdataTakeoverEew = true;
    bool dmdataTakeoverEarthquake = true;
    bool dmdataTakeoverTsunami = true;
};

}  // namespace varnek
