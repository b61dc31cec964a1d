#pragma once

#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_backdrop.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/render/map_tile.h"

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace varnek {

struct MapFrameStats {
    int exactTiles = 0;   // cached tiles drawn at the camera's zoom
    int scaledTiles = 0;  // older tiles drawn scaled and moved while new ones are on the way
    int missingTiles = 0;
    // The layers under the changing ones were copied from the backdrop, composed in an earlier
    // frame.
    bool fromBackdrop = false;
    // Device pixels of the backdrop painted anew because a scroll brought them into view.
    qint64 stripPixels = 0;
};

// Every tile exact: the frame's pixels follow from the camera and the layers alone.
inline bool isWhole(const MapFrameStats& stats) {
    return stats.scaledTiles == 0 && stats.missingTiles == 0;
}

// Paints a scene for one view. Cached layers come from raster tiles; live
// layers paint every frame, once per visible world copy. It remembers the
// tiles it drew last so that, while new ones are rasterised, the old ones
// stand in, scaled and moved, and no frame goes blank. What lies under the
// layers that change from frame to frame comes from a backdrop, composed once
// it held still.
class MapRenderer {
public:
    // Sync rasterises missing tiles on the calling thread; Async leaves them to workers.
    enum class Mode { Async, Sync };

    explicit MapRenderer(MapScene& scene);
    ~MapRenderer();

    // zoomSettled false (a zoom still moving) asks for no tiles at this zoom.
    void paint(QPainter& painter, const MapCamera& camera, Mode mode, bool zoomSettled = true);
    const MapFrameStats& lastFrame() const { return m_stats; }
    // Frees the backdrop's memory until a layer changes over a still camera, or the view
    // scrolls, again.
    void releaseBackdrop();
    qint64 backdropBytes() const { return m_backdrop.bytes(); }

private:
    struct ShownTile {
        std::shared_ptr<const MapTile> tile;
    };
    struct Pass;
    struct BackdropPlan;
    // The stack as a frame painted it, for the next frame to tell what changed since.
    struct PaintedFrame {
        std::vector<quint64> drawings;  // each layer's drawing version, bottom to top
        QRgb background;
        MapCamera camera;
        bool whole;  // every tile exact
    };

    qsizetype lowestChanged(const MapLayerList& all) const;
    BackdropPlan planBackdrop(const MapLayerList& all, const Pass& pass);
    qsizetype raisableTo(const MapLayerList& all, qsizetype still) const;
    void paintFromBackdrop(QPainter& painter, const MapLayerList& all, BackdropPlan& plan,
                           Pass& pass);
    void raiseBackdrop(QPainter& painter, const MapLayerList& all, BackdropPlan& plan,
                       const Pass& pass);
    void paintLayers(QPainter& painter, const MapLayerList& all, qsizetype from, qsizetype to,
                     Pass& pass);
    void scrollBackdrop(QPainter& painter, const MapLayerList& all, qsizetype still, QPoint shift,
                        quint64 key, Pass& pass);
    void paintCachedRun(QPainter& painter, const MapLayerList& run, size_t runIndex, bool opaque,
                        Pass& pass);

    MapScene& m_scene;
    std::vector<std::vector<ShownTile>> m_shown;  // per run of cached layers
    MapFrameStats m_stats;
    MapBackdrop m_backdrop;
    MapFrameStats m_backdropStats;  // of the frame that composed the backdrop
    qsizetype m_split = 0;          // the bottom layers the backdrop holds or is to hold
    qsizetype m_changedBefore = 0;  // the lowest layer the last frame found changed
    std::optional<PaintedFrame> m_painted;
};

// The scene as the view would show it under the camera at the pixel ratio,
// with every tile rasterised first: for tests, benchmarks and snapshots.
QImage renderToImage(MapScene& scene, const MapCamera& camera, double pixelRatio);

}  // namespace varnek
