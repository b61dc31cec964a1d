#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "map/kit/layers/image_overlay.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "products/ty_str.h"

namespace varnek {

struct CloudPolicy;
struct TyphoonViewState;

namespace typhoon_weather_overlay {

// The feature the whole typhoon page belongs to; pausing it hides the overlay too.
inline constexpr auto kFeature = "typhoon";
// Tile frames that name no zoom of their own were made for this one.
inline constexpr int kDefaultFrameZoom = 5;
// A frame this many whole hours old, or older, is marked as not recent.
inline constexpr qint64 kStaleHours = 3;

// The policy source id of the overlay chosen, none while it is off. All Himawari products share
// one id.
std::optional<QString> weatherSource(const TyphoonViewState& state);

// A frame's time in the computer's zone with the zone's offset, "09-03 20:10 UTC+8",
// "09-03 17:40 UTC+5:30", "09-03 08:40 UTC-3:30".
QString frameTime(const QDateTime& utc);

// Whether a frame of that time is to carry the note that it is not recent.
bool isStale(const QDateTime& frameTime, qint64 nowMs);
QString staleNote(const TyStr& texts);

// What the map draws of the shown frame, bottom to top: tile frames (the next frame first,
// invisible, so that its tiles are fetched before it is shown), or the pictures of an image
// frame. imageKey names the picture set so that a rebuild that keeps it decodes nothing again.
struct OverlayDrawing {
    QList<WeatherFrameTiles> tiles{};
    std::optional<QList<EncodedOverlayImage>> images{};
    QString imageKey{};
    double opacity = 1.0;
};

// Nothing while the frames belong to an earlier choice or the policy pauses the page's feature
// or the frames' source.
OverlayDrawing overlayLayers(const TyphoonViewState& state, const CloudPolicy& policy);

}  // namespace typhoon_weather_overlay
}  // namespace varnek
