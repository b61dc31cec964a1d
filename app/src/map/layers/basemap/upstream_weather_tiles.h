#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "map/kit/layers/map_slot.h"

namespace varnek {

class MapController;
class MapScene;
class TileClient;
class TileLayer;

// One weather frame to draw: its tile source id, the zoom its tiles were
// made for, and its opacity (0 loads it ahead of being shown).
struct WeatherFrameTiles {
    QString sourceId{};
    int frameZoom = 5;
    double opacity = 1.0;
};

// The weather frames of a page's map in one slot, bottom to top. Each frame's
// layer is kept by its client and source id, so a frame that stays keeps its
// tiles and only a new frame id starts loading.
class UpstreamWeatherTiles : public QObject {
    Q_OBJECT
public:
    UpstreamWeatherTiles(TileClient& client, MapScene& scene, MapController& controller,
                         MapSlot slot = MapSlot::WeatherTiles, QObject* parent = nullptr);
    ~UpstreamWeatherTiles() override;

    // Frames whose id is not a weather source are left out.
    void setFrames(const QList<WeatherFrameTiles>& frames);
    // The layer of a frame id, or null.
    TileLayer* layerOf(const QString& sourceId) const;

private:
    struct Frame {
        QString sourceId{};
        std::unique_ptr<TileLayer> layer;
    };

    TileClient& m_client;
    MapScene& m_scene;
    MapController& m_controller;
    MapSlot m_slot;
    std::vector<Frame> m_frames;
};

}  // namespace varnek
