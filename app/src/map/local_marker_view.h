#pragma once

#include "map/map_layer_view.h"
#include "models/lat_lng.h"

#include <optional>

namespace varnek {

// The user's home point: a 26 px disc with a home glyph, present only while
// the settings hold a valid point.
class LocalMarkerView final : public MapLayerView {
    Q_OBJECT
public:
    static constexpr double kSize = 26.0;

    explicit LocalMarkerView(const MapLayerContext& context);

    void setPoint(const std::optional<LatLng>& point);
    const std::optional<LatLng>& point() const { return m_point; }

private:
    std::optional<LatLng> m_point;
};

}  // namespace varnek
