#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "map/kit/tiles/tile_coordinates.h"
#include "map/kit/tiles/tile_image.h"

namespace varnek {

class MapController;
class MapLayer;
class MapScene;

// One tile of a tile layer, at wrapped coordinates: every world copy shows
// the same tile object.
class TileLayerTile {
public:
    // A tile still loading, or one whose load has ended with an image or an error.
    TileLayerTile(TileCoordinates coordinates, std::shared_ptr<const TileImage> source,
                  std::optional<QImage> image = std::nullopt,
                  std::optional<QString> loadError = std::nullopt);

    const TileCoordinates& coordinates() const { return m_coordinates; }
    const std::shared_ptr<const TileImage>& source() const { return m_source; }
    bool isReady() const { return m_image.has_value(); }
    bool isLoading() const { return !m_image && !m_loadError; }
    const std::optional<QImage>& image() const { return m_image; }
    const std::optional<QString>& loadError() const { return m_loadError; }

private:
    friend class TileLayer;

    TileCoordinates m_coordinates;
    std::shared_ptr<const TileImage> m_source;
    std::optional<QImage> m_image;
    std::optional<QString> m_loadError;
};

// One event makes the tile layers that listen drop their tiles and load them again.
class TileLayerReset : public QObject {
    Q_OBJECT
public:
    void send() { Q_EMIT reset(); }

Q_SIGNALS:
    void reset();
};

struct TileLayerOptions {
    std::shared_ptr<const TileProvider> provider{};
    // The camera zooms at which the layer shows.
    double minZoom = 0.0;
    double maxZoom = std::numeric_limits<double>::infinity();
    // The tile zooms the source serves; other camera zooms scale the nearest.
    int minNativeZoom = 0;
    int maxNativeZoom = 19;
    // Tiles show at once at this opacity, without a fade.
    double opacity = 1.0;
    QPointer<TileLayerReset> reset{};
    std::function<void(const std::shared_ptr<TileLayerTile>&, const QString& error)> onTileError{};
    // Told about every tile the layer makes or whose load ends.
    std::function<void(const std::shared_ptr<TileLayerTile>&)> tileBuilt{};
};

// Raster tiles under the camera, loaded through a provider: the tiles of the
// camera's range in every world copy, at the nearest native zoom. Tiles of the
// previous zoom stay drawn until the tiles of the new zoom have all arrived,
// and decoded images are shared through the scene's byte-bounded image cache.
class TileLayer : public QObject {
    Q_OBJECT
public:
    TileLayer(MapScene& scene, MapController& controller, TileLayerOptions options,
              QObject* parent = nullptr);
    ~TileLayer() override;

    // The live drawing to put into a slot of the scene.
    std::shared_ptr<MapLayer> drawing() const { return m_drawing; }

    double opacity() const;
    void setOpacity(double opacity);
    // The zoom of the tiles being loaded, none while the layer is hidden.
    std::optional<int> tileZoom() const;
    // Every tile held, of the current zoom and of earlier ones still drawn.
    QList<std::shared_ptr<const TileLayerTile>> tiles() const;
    // True when no tile of the current zoom is still loading.
    bool isSettled() const;

Q_SIGNALS:
    // A tile's load ended.
    void tileFinished();

private:
    struct Shown;

    void update();
    void reset();
    void place(const TileCoordinates& tile);
    QCoro::Task<void> load(std::shared_ptr<TileLayerTile> tile);

    MapScene& m_scene;
    MapController& m_controller;
    TileLayerOptions m_options;
    std::shared_ptr<Shown> m_shown;
    std::shared_ptr<MapLayer> m_drawing;
};

}  // namespace varnek
