#pragma once

#include <functional>
#include <memory>

namespace varnek {

class CatalogFeed;
class Clock;

// The moment-tensor feed client that the home screen owns and hands to the moment-tensor views.
class MomentTensorService {
public:
    using Factory =
        std::function<std::unique_ptr<MomentTensorService>(std::unique_ptr<CatalogFeed>, Clock&)>;

    virtual ~MomentTensorService() = default;

    // Closes the feed client.
    virtual void dispose() = 0;
};

}  // namespace varnek
