#pragma once

#include <QString>

#include "services/dmdata/dmdata_capabilities.h"

namespace varnek {

// The DMDATA take-over switches: one object, owned by the gateway and read by
// everyone who decides whether a free source is taken over. A take-over holds
// while the socket reconnects: the connection is not part of it.
struct DmdataArbiter {
    bool enabled = false;             // DMDATA is switched on in the settings
    bool bound = false;               // credentials are bound
    bool connected = false;           // the socket reports a connection
    DmdataCapabilities contracted{};  // the last successful contract check
    bool takeoverEew = true;          // the settings' take-over switches
    bool takeoverEarthquake = true;
    bool takeoverTsunami = true;

    bool disableFreeEew() const { return enabled && bound && contracted.eew && takeoverEew; }
    bool disableFreeEarthquake() const {
        return enabled && bound && contracted.earthquake && takeoverEarthquake;
    }
    bool disableFreeTsunami() const {
        return enabled && bound && contracted.tsunami && takeoverTsunami;
    }

    void clearContracts() { contracted = {}; }

    // "DmdataArbiter(enabled=…, bound=…, connected=…, contracted=…, disable: eew=… quake=…
    // tsunami=…)"
    QString toString() const;
};

}  // namespace varnek
