#pragma once

namespace varnek {

// The bridge to a platform's own emergency alerts. This platform has none: syncing does nothing.
class EmergencyAlertService {
public:
    static EmergencyAlertService& instance() {
        static EmergencyAlertService service;
        return service;
    }

    // Called when the setup wizard finishes; completes at once.
    void syncConfig() {}
};

}  // namespace varnek
