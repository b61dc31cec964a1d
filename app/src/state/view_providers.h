#pragma once

#include "models/viewport.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The map camera request.
class ViewportNotifier : public Notifier<Viewport> {
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 18.0;

    ViewportNotifier();

    Viewport setCenter(double longitude, double latitude);
    // The zoom is clamped to kMinZoom..kMaxZoom.
    Viewport setZoom(double zoom);
};

// The home page index: 0 map, 1 earthquakes, 2 tsunami, 3 settings,
// 4 notifications, 5 live video, 6 moment tensors, 7 menu.
using PanelNotifier = Notifier<int>;

extern const Provider<ViewportNotifier> viewportProvider;
extern const Provider<PanelNotifier> panelProvider;

}  // namespace varnek
