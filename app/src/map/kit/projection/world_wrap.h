#pragma once

#include <QList>

namespace varnek {

class MapCamera;

// Drawing the world once per visible copy instead of wrapping every layer's data.
namespace world_wrap {

// The same longitude in -180..180; both bounds stay as they are.
double normalizeLongitude(double longitude);

// Ascending offsets k of the world copies (shifted by k·360°) that the camera
// shows: 1 to 7 entries, the 7 around the middle when more are visible.
QList<int> worldCopyShifts(const MapCamera& camera);

// The camera under which copy k is drawn: centre k·360° west, visible bounds
// clamped to the world.
MapCamera cameraForWorldCopy(const MapCamera& camera, int k);

}  // namespace world_wrap
}  // namespace varnek
