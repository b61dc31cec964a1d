#pragma once

#include <QColor>
#include <QList>

#include "map/latest_build.h"
#include "map/map_layer_view.h"
#include "plugins/plugin_snapshot.h"

namespace varnek {

namespace plugin_overlay_layer {

inline constexpr double kTextBoxWidth = 160.0;
inline constexpr double kTextBoxHeight = 30.0;

// The overlay's colour, AARRGGBB.
QColor strokeOf(const PluginOverlayData& overlay);
// The overlay's fill colour, else its colour at alpha 0x33.
QColor fillOf(const PluginOverlayData& overlay);
// The drawings of the overlays, bottom to top: polygons, polylines, circles, then markers and
// texts together, each group in the given order and left out when empty. A shape with fewer
// points than it needs is skipped; markers, circles and texts stand on the first point.
MapLayerList layersOf(const QList<SourcedItem<PluginOverlayData>>& overlays);

}  // namespace plugin_overlay_layer

// The shapes the enabled plugins draw on the map, above every other layer. Built anew only when
// the overlays of the plugins' snapshot change, on the map's layer worker: thousands of shapes
// take milliseconds to lay out, and the shapes drawn before stay drawn meanwhile.
class PluginOverlayLayer final : public MapLayerView {
    Q_OBJECT
public:
    explicit PluginOverlayLayer(const MapLayerContext& context);

    // False while a build of newer overlays runs.
    bool isReady() const override { return !m_build.isBusy(); }

private:
    void buildLayers() override;

    LatestBuild<MapLayerList> m_build;
};

}  // namespace varnek
