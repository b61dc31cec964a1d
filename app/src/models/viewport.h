#pragma once

#include <optional>

namespace varnek {

// A request for the map camera.
struct Viewport {
    struct Changes {
        std::optional<double> centerLon{};
        std::optional<double> centerLat{};
        std::optional<double> zoom{};
    };

    double centerLon = 0.0;  // degrees
    double centerLat = 0.0;  // degrees
    double zoom = 0.0;       // map zoom level

    Viewport copyWith(const Changes& changes) const {
        return {changes.centerLon.value_or(centerLon), changes.centerLat.value_or(centerLat),
                changes.zoom.value_or(zoom)};
    }

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace varnek
