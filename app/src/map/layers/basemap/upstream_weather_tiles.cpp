/*
 * Gives each weather frame its own tile layer and puts their drawings into one scene slot in the
 * order of the list. setFrames() takes the whole list each time and reuses layers by source id, so
 * a change of opacity alone makes no new layer; layers not taken over are destroyed.
 */
#include "map/layers/basemap/upstream_weather_tiles.h"

#include <algorithm>

#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/upstream_image.h"

namespace varnek {

UpstreamWeatherTiles::UpstreamWeatherTiles(TileClient& client, MapScene& scene,
                                           MapController& controller, MapSlot slot, QObject* parent)
    : QObject(parent), m_client(client), m_scene(scene), m_controller(controller), m_slot(slot) {}

UpstreamWeatherTiles::~UpstreamWeatherTiles() {
    m_scene.setLayers(m_slot, {});
}

void UpstreamWeatherTiles::setFrames(const QList<WeatherFrameTiles>& frames) {
    std::vector<Frame> next;
    MapLayerList drawings;
    for (const WeatherFrameTiles& frame : frames) {
        const std::optional<WeatherTileTemplate> source =
            tile_sources::weatherTile(m_client.hosts(), frame.sourceId);
        if (!source) {
            continue;
        }
        const auto kept = std::ranges::find(m_frames, frame.sourceId, &Frame::sourceId);
        std::unique_ptr<TileLayer> layer;
        // A source listed twice finds the layer already moved out and null the second time, so it
        // gets one of its own.
        if (kept != m_frames.end() && kept->layer) {
            layer = std::move(kept->layer);
            layer->setOpacity(frame.opacity);
        } else {
            // The clamp keeps the native zoom within the source's: with a maxZoom of 7, a
            // frameZoom of 9 gives 7 and -1 gives 0.
            layer = std::make_unique<TileLayer>(
                m_scene, m_controller,
                TileLayerOptions{
                    .provider = std::make_shared<UpstreamTileProvider>(m_client, frame.sourceId),
                    .maxNativeZoom = std::clamp(frame.frameZoom, 0, source->maxZoom),
                    .opacity = frame.opacity,
                });
        }
        drawings.append(layer->drawing());
        next.push_back({frame.sourceId, std::move(layer)});
    }
    m_frames = std::move(next);
    m_scene.setLayers(m_slot, drawings);
}

TileLayer* UpstreamWeatherTiles::layerOf(const QString& sourceId) const {
    const auto found = std::ranges::find(m_frames, sourceId, &Frame::sourceId);
    return found == m_frames.end() ? nullptr : found->layer.get();
}

}  // namespace varnek
