#pragma once

#include <QList>
#include <QString>

#include "models/lat_lng.h"

namespace varnek {

struct JmaColorTone;

enum class StationBadgeShape { circle, square };

namespace station_badge {

// "circle" or "square": the shape's part of a raster's key.
QString shapeName(StationBadgeShape shape);

}  // namespace station_badge

// One intensity badge on a station: a plate in the class's tone with its label.
struct StationBadge {
    LatLng position{};
    const JmaColorTone* tone = nullptr;  // one of jma_palette::kJmaTones, never null
    StationBadgeShape shape = StationBadgeShape::circle;

    friend bool operator==(const StationBadge&, const StationBadge&) = default;
};

}  // namespace varnek
