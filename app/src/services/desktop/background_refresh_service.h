#pragma once

namespace varnek {

// The bridge to a platform's background refresh. This platform has none, so it offers nothing.
class BackgroundRefreshService {
public:
    static BackgroundRefreshService& instance() {
        static BackgroundRefreshService service;
        return service;
    }
};

}  // namespace varnek
