/*
 * Carries an overlay drawing to the map, through a tile layer set or an image overlay. The two
 * take turns, so apply clears the side that is no longer used before it fills the other. Tile
 * frames that are invisible and not yet on the map are held in m_laterTiles and added by a
 * low-priority event posted to this object itself.
 */
#include "ui/typhoon/typhoon_weather_layers.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

#include "map/kit/layers/image_overlay.h"
#include "map/kit/render/map_log.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "map/tiles/tile_response_rules.h"

namespace varnek {
namespace {

// Posted at low priority, it comes after the map's pending repaint.
const QEvent::Type kUnseenTilesEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// The scene and the controller are kept by reference and must outlive this object.
TyphoonWeatherLayers::TyphoonWeatherLayers(std::function<TileClient&()> tileClient, MapScene& scene,
                                           MapController& controller, QObject* parent)
    : QObject(parent),
      m_tileClient(std::move(tileClient)),
      m_scene(scene),
      m_controller(controller),
      m_images(std::make_unique<ImageOverlay>(scene, MapSlot::WeatherTiles)) {}

// Defined here, where the classes behind the unique_ptrs are complete; the header only declares
// them.
TyphoonWeatherLayers::~TyphoonWeatherLayers() = default;

void TyphoonWeatherLayers::apply(const typhoon_weather_overlay::OverlayDrawing& drawing) {
    // Tiles and pictures share the weather slot: a shown frame is one or the other, and each
    // side empties the slot only when it had something in it.
    if (!drawing.images && !m_imageKey.isEmpty()) {
        // Without its key forgotten, the same picture set coming back after tiles would count as
        // shown and only have its opacity set.
        m_imageKey.clear();
        m_images->clear();
    }
    // The first empty list after tiles still goes through, to take them off the map; further ones
    // are skipped.
    if (!drawing.tiles.isEmpty() || m_tilesShown) {
        if (!m_tiles) {
            m_tiles = std::make_unique<UpstreamWeatherTiles>(m_tileClient(), m_scene, m_controller);
        }
        showTiles(drawing.tiles);
        m_tilesShown = !drawing.tiles.isEmpty();
    }
    if (!drawing.images) {
        return;
    }
    if (drawing.imageKey == m_imageKey) {
        m_images->setOpacity(drawing.opacity);
        return;
    }
    // Kept before the size check, so a set with a picture left out is not gone through again on
    // each rebuild.
    m_imageKey = drawing.imageKey;
    QList<EncodedOverlayImage> images;
    for (const EncodedOverlayImage& image : *drawing.images) {
        if (image.bytes.size() > tile_response_rules::kMaxTileBytes) {
            qCWarning(lcMap).noquote() << "Weather picture of" << image.bytes.size()
                                       << "bytes left out: above the tile size cap";
            continue;
        }
        images.append(image);
    }
    m_images->show(std::move(images), drawing.opacity);
}

// With the next frame at opacity 0 and the shown one at 0.75, only the shown one is set at first,
// unless the next already has a layer. The full list then waits for the event.
void TyphoonWeatherLayers::showTiles(const QList<WeatherFrameTiles>& frames) {
    QList<WeatherFrameTiles> seen;
    for (const WeatherFrameTiles& frame : frames) {
        if (frame.opacity > 0.0 || m_tiles->layerOf(frame.sourceId) != nullptr) {
            seen.append(frame);
        }
    }
    m_tiles->setFrames(seen);
    // An event already on its way will take whichever list is the latest, so no second one is
    // posted.
    const bool wasPending = m_laterTiles.has_value();
    m_laterTiles = seen.size() == frames.size() ? std::nullopt : std::optional(frames);
    if (m_laterTiles && !wasPending) {
        QCoreApplication::postEvent(this, new QEvent(kUnseenTilesEvent), Qt::LowEventPriority);
    }
}

void TyphoonWeatherLayers::customEvent(QEvent* event) {
    if (event->type() != kUnseenTilesEvent) {
        QObject::customEvent(event);
        return;
    }
    // Empty when a later call had nothing left to hold back; the event then does nothing.
    if (std::optional<QList<WeatherFrameTiles>> frames =
            std::exchange(m_laterTiles, std::nullopt)) {
        m_tiles->setFrames(*frames);
    }
}

}  // namespace varnek
