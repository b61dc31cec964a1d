#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

// The ground amplification at one point.
struct GroundInfo {
    std::optional<double> arv600{};  // site amplification factor
};

// J-SHIS ground amplification read through the makers' feed.
class JshisGroundService {
public:
    virtual ~JshisGroundService() = default;

    // A failing feed gives an entry without a value.
    virtual QCoro::Task<GroundInfo> fetch(double latitude, double longitude) = 0;
    // Ends the service and disposes its feed.
    virtual void dispose() = 0;
};

}  // namespace varnek
