#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "ui/typhoon/typhoon_weather_overlay.h"

namespace varnek {

class ImageOverlay;
class MapController;
class MapScene;
class TileClient;
class UpstreamWeatherTiles;

// Puts the typhoon page's overlay drawing on its map: tile frames through the shared tile
// client, the pictures of an image frame decoded off the UI loop. A picture above the tile
// client's size cap is left out like one that does not decode: that frame has no picture and
// nothing else changes. A frame loading unseen for the next step starts its tile requests after
// the map has drawn the frames shown: started at once, they would hold that drawing back.
class TyphoonWeatherLayers : public QObject {
    Q_OBJECT
public:
    // The tile client is asked for only once a tile frame is drawn.
    TyphoonWeatherLayers(std::function<TileClient&()> tileClient, MapScene& scene,
                         MapController& controller, QObject* parent = nullptr);
    ~TyphoonWeatherLayers() override;

    void apply(const typhoon_weather_overlay::OverlayDrawing& drawing);

    UpstreamWeatherTiles* tiles() const { return m_tiles.get(); }
    ImageOverlay& images() const { return *m_images; }

protected:
    void customEvent(QEvent* event) override;

private:
    void showTiles(const QList<WeatherFrameTiles>& frames);

    std::function<TileClient&()> m_tileClient;
    MapScene& m_scene;
    MapController& m_controller;
    std::unique_ptr<UpstreamWeatherTiles> m_tiles;
    std::unique_ptr<ImageOverlay> m_images;
    QString m_imageKey;
    bool m_tilesShown = false;
    // All frames, unseen ones included, put on the map once the frame showing the others is drawn.
    std::optional<QList<WeatherFrameTiles>> m_laterTiles;
};

}  // namespace varnek
