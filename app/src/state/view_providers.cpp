/*
 * Holds the requested map camera and the index of the open page as observable state.
 */
#include "state/view_providers.h"

#include <algorithm>

namespace varnek {

ViewportNotifier::ViewportNotifier()
    : Notifier<Viewport>(std::make_shared<const Viewport>(Viewport{116.0, 32.0, 5.0})) {}

// Keeps the zoom; coordinates are stored unchecked.
Viewport ViewportNotifier::setCenter(double longitude, double latitude) {
    setState(state()->copyWith({.centerLon = longitude, .centerLat = latitude}));
    return *state();
}

Viewport ViewportNotifier::setZoom(double zoom) {
    // A request for 25 becomes 18, and 0.2 becomes 1.
    setState(state()->copyWith({.zoom = std::clamp(zoom, kMinZoom, kMaxZoom)}));
    return *state();
}

const Provider<ViewportNotifier> viewportProvider{
    [](ProviderScope&) { return std::make_unique<ViewportNotifier>(); }};

// Starts on the map page.
const Provider<PanelNotifier> panelProvider{
    [](ProviderScope&) { return std::make_unique<PanelNotifier>(std::make_shared<const int>(0)); }};

}  // namespace varnek
