#include "map/kit/map_renderer.h"

#include "map/kit/device_pixels.h"
#include "map/kit/key_mix.h"
#include "map/kit/map_camera.h"
#include "map/kit/map_crs.h"
#include "map/kit/raster_buffers.h"
#include "map/kit/world_wrap.h"

#include <QPainter>
#include <QRegion>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace varnek {
namespace {

void paintWorldCopies(QPainter& painter, const MapLayer& layer, const QList<MapCamera>& copies) {
    for (const MapCamera& copy : copies) {
        layer.paint(painter, copy);
    }
}

QList<MapCamera> copyCameras(const MapCamera& camera) {
    QList<MapCamera> copies;
    for (int k : world_wrap::worldCopyShifts(camera)) {
        copies.append(world_wrap::cameraForWorldCopy(camera, k));
    }
    return copies;
}

// Rasterises one tile from layers that no longer change; runs on a worker.
MapTile rasteriseTile(const MapLayerList& layers, const MapTileGrid& grid, double zoom,
                      double ratio, int x, int y, std::optional<QColor> background) {
    MapTile tile;
    tile.zoom = zoom;
    tile.worldOrigin = grid.worldOrigin(x, y);
    tile.size = grid.tileSize(x, y);
    const QSize devicePixels(grid.deviceEdge(x + 1) - grid.deviceEdge(x) + 1,
                             grid.deviceEdge(y + 1) - grid.deviceEdge(y) + 1);
    // A tile on an opaque background is kept without alpha: copied into a
    // frame with or without alpha it is then a plain copy of rows, while a
    // tile with alpha copied into a frame without takes the per-pixel path.
    const bool opaque = background && background->alpha() == 255;
    tile.image = RasterBuffers::shared().create(
        devicePixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    tile.image.fill(background.value_or(Qt::transparent));
    const QPointF centreWorld =
        tile.worldOrigin + QPointF(tile.size.width(), tile.size.height()) / 2;
    const MapCamera camera(WrappingEpsg3857::instance().pixelToLatLng(centreWorld, zoom), zoom,
                           tile.size, ratio);
    QPainter painter(&tile.image);
    painter.scale(ratio, ratio);
    const QList<MapCamera> copies = copyCameras(camera);
    for (const auto& layer : layers) {
        paintWorldCopies(painter, *layer, copies);
    }
    return tile;
}

// The tile cache keeps, per run of cached layers, the tiles that cover the
// view wherever it sits on the grid and a quarter of a view more: room to pan
// back a little. The tiles a zoom leaves stand in from the frame's own list
// until the new ones are made, so the cache need not hold them. In bytes it
// follows the view's size and pixel ratio, so a screen of ratio 2 keeps as
// much of the map as one of ratio 1; at ratio 2 a whole second view of tiles
// would be over 50 MB for a full-HD view.
qint64 tileBudgetFor(const MapCamera& camera, size_t runs) {
    constexpr double kViewsKept = 1.25;
    const MapTileGrid grid(camera.zoom(), camera.pixelRatio());
    const double width = grid.tileWidth();
    const double columns = std::ceil(camera.size().width() / width) + 1.0;
    const double rows = std::ceil(camera.size().height() / width) + 1.0;
    const double edge = std::ceil(width * camera.pixelRatio()) + 1.0;
    const double bytes = kViewsKept * static_cast<double>(std::max<size_t>(runs, 1)) * columns *
                         rows * edge * edge * 4.0;
    return static_cast<qint64>(bytes);
}

quint64 drawingKey(const MapLayerList& run, std::optional<QColor> background) {
    quint64 key = background ? background->rgba() + 1 : 0;
    for (const auto& layer : run) {
        key = mixKey(key, layer->contentVersion());
    }
    return key;
}

// Where the tile, scaled, falls into the view: a rectangle for each world
// copy of it that does.
QList<QRectF> placesOf(const MapTile& tile, const MapCamera& camera) {
    const double factor = std::exp2(camera.zoom() - tile.zoom);
    const double worldWidth = camera.worldWidth();
    const QPointF origin = camera.pixelOrigin();
    const QRectF base(tile.worldOrigin * factor - origin, tile.size * factor);
    const double viewWidth = camera.size().width();
    QList<QRectF> places;
    if (base.bottom() < 0.0 || base.top() > camera.size().height()) {
        return places;
    }
    const int firstCopy = static_cast<int>(std::ceil(-base.right() / worldWidth));
    const int lastCopy = static_cast<int>(std::floor((viewWidth - base.left()) / worldWidth));
    for (int j = firstCopy; j <= lastCopy; ++j) {
        places.append(base.translated(j * worldWidth, 0.0));
    }
    return places;
}

// The device pixels wholly inside a rectangle of device coordinates.
QRect innerPixels(const QRectF& device) {
    return QRect(QPoint(static_cast<int>(std::ceil(device.left())),
                        static_cast<int>(std::ceil(device.top()))),
                 QPoint(static_cast<int>(std::floor(device.right())) - 1,
                        static_cast<int>(std::floor(device.bottom())) - 1));
}

// The layers under the lowest moving one, which a backdrop can hold: none when
// no layer moves, when a cached one does (its tiles would be split from the
// run below), or when the background lets the view's old pixels show through.
qsizetype stillLayerCount(const MapLayerList& all, const QColor& background) {
    const auto moving =
        std::ranges::find_if(all, [](const auto& layer) { return layer->isAnimating(); });
    if (moving == all.end() || (*moving)->caching() != MapLayerCaching::Live ||
        background.alpha() != 255) {
        return 0;
    }
    return moving - all.begin();
}

size_t cachedRunCount(const MapLayerList& layers) {
    size_t runs = 0;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        const bool cached = layers[i]->caching() == MapLayerCaching::Cached;
        const bool runGoesOn = i > 0 && layers[i - 1]->caching() == MapLayerCaching::Cached;
        runs += cached && !runGoesOn ? 1 : 0;
    }
    return runs;
}

}  // namespace

MapRenderer::MapRenderer(MapScene& scene) : m_scene(scene) {}

MapRenderer::~MapRenderer() {
    // A view that goes makes no more tiles: the buffers of those it showed go back to the system.
    m_shown.clear();
    RasterBuffers::shared().releaseKept();
}

// What one paint carries from layer to layer.
struct MapRenderer::Pass {
    const MapCamera& camera;
    QList<MapCamera> copies;
    Mode mode;
    bool zoomSettled;
    QSet<MapTileKey> wanted{};
    size_t runIndex = 0;  // of the next run of cached layers
};

void MapRenderer::paint(QPainter& painter, const MapCamera& camera, Mode mode, bool zoomSettled) {
    m_stats = {};
    const MapLayerList all = m_scene.stack();
    Pass pass{camera, copyCameras(camera), mode, zoomSettled};
    const qsizetype still = stillLayerCount(all, m_scene.background());
    if (still == 0) {
        releaseBackdrop();
        paintLayers(painter, all, 0, all.size(), pass);
    } else {
        paintStillLayers(painter, all, still, pass);
        paintLayers(painter, all, still, all.size(), pass);
    }
    m_shown.resize(pass.runIndex);
    m_scene.tileCache().setByteBudget(tileBudgetFor(camera, pass.runIndex));
    if (mode == Mode::Async) {
        m_scene.tileCache().keepOnlyRequests(pass.wanted);
    }
    // The buffers of dropped tiles serve the tiles made while a view fills in;
    // once it is whole they would only add to the map's memory.
    if (isWhole(m_stats)) {
        RasterBuffers::shared().releaseKept();
    }
}

void MapRenderer::releaseBackdrop() {
    m_backdrop.release();
    m_stillKey.reset();
}

void MapRenderer::paintLayers(QPainter& painter, const MapLayerList& all, qsizetype from,
                              qsizetype to, Pass& pass) {
    // A cached bottom run carries the background in its tiles and fills it
    // itself only where they leave a gap: a full-frame fill is a large part
    // of a frame at pixel ratio 2.
    if (from == 0 && (all.isEmpty() || all.front()->caching() == MapLayerCaching::Live)) {
        painter.fillRect(QRectF(QPointF(0.0, 0.0), pass.camera.size()), m_scene.background());
    }
    for (qsizetype i = from; i < to;) {
        if (all[i]->caching() == MapLayerCaching::Live) {
            painter.save();
            paintWorldCopies(painter, *all[i], pass.copies);
            painter.restore();
            ++i;
            continue;
        }
        const bool bottom = i == 0;
        MapLayerList run;
        while (i < to && all[i]->caching() == MapLayerCaching::Cached) {
            run.append(all[i++]);
        }
        if (m_shown.size() <= pass.runIndex) {
            m_shown.resize(pass.runIndex + 1);
        }
        paintCachedRun(painter, pass.camera, run, pass.runIndex++, bottom, pass.mode,
                       pass.zoomSettled, pass.wanted);
    }
}

// While the view moves or the layers under the moving ones change, they are
// painted as they are: composing them would cost a copy more each frame. Once
// a frame finds them as the last one left them, whole, they are composed into
// the backdrop, which the frames after copy for as long as they stay so.
void MapRenderer::paintStillLayers(QPainter& painter, const MapLayerList& all, qsizetype still,
                                   Pass& pass) {
    const quint64 key = MapBackdrop::keyFor(pass.camera, all.first(still),
                                            m_scene.background().rgba(), m_scene.repaints());
    if (m_backdrop.holds(key)) {
        m_backdrop.copyInto(painter);
        m_stats = m_backdropStats;
        m_stats.fromBackdrop = true;
        pass.runIndex = cachedRunCount(all.first(still));
        return;
    }
    if (m_stillKey != key || !m_backdrop.isReadyFor(pass.camera, m_scene.layerBuilds())) {
        paintLayers(painter, all, 0, still, pass);
        m_stillKey = isWhole(m_stats) ? std::optional(key) : std::nullopt;
        return;
    }
    {
        QPainter backdrop(&m_backdrop.begin(pass.camera));
        // Layers that draw with the font or pen they find draw as they would on the view.
        backdrop.setFont(painter.font());
        backdrop.setPen(painter.pen());
        backdrop.setBrush(painter.brush());
        backdrop.setRenderHints(painter.renderHints());
        paintLayers(backdrop, all, 0, still, pass);
    }
    if (isWhole(m_stats)) {
        m_backdrop.keep(key);
        m_backdropStats = m_stats;
    }
    m_backdrop.copyInto(painter);
}

void MapRenderer::paintCachedRun(QPainter& painter, const MapCamera& camera,
                                 const MapLayerList& run, size_t runIndex, bool opaque, Mode mode,
                                 bool zoomSettled, QSet<MapTileKey>& wanted) {
    MapTileCache& cache = m_scene.tileCache();
    const double ratio = camera.pixelRatio();
    const MapTileGrid grid(camera.zoom(), ratio);
    // The lowest run carries the background in its tiles, which are then copied, not blended.
    const std::optional<QColor> background =
        opaque ? std::optional<QColor>(m_scene.background()) : std::nullopt;
    const quint64 drawing = drawingKey(run, background);
    const QPointF origin = camera.pixelOrigin();
    const double width = grid.tileWidth();
    const int count = grid.count();
    const int firstX = static_cast<int>(std::floor(origin.x() / width));
    const int lastX = static_cast<int>(std::floor((origin.x() + camera.size().width()) / width));
    const int topRow = static_cast<int>(std::floor(origin.y() / width));
    const int bottomRow =
        static_cast<int>(std::floor((origin.y() + camera.size().height()) / width));
    const int firstY = std::max(0, topRow);
    const int lastY = std::min(count - 1, bottomRow);

    struct Placed {
        std::shared_ptr<const MapTile> tile;
        double shift;  // whole worlds, in logical pixels
    };
    std::vector<Placed> exact;
    bool complete = true;
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const int column = ((tx % count) + count) % count;
            const MapTileKey key{drawing, grid.zoomKey(), grid.ratioKey(), column, ty};
            std::shared_ptr<const MapTile> tile = cache.find(key);
            if (!tile) {
                auto job = [run, grid, zoom = camera.zoom(), ratio, column, ty, background] {
                    return rasteriseTile(run, grid, zoom, ratio, column, ty, background);
                };
                if (mode == Mode::Sync) {
                    tile = cache.rasteriseNow(key, job);
                } else {
                    complete = false;
                    ++m_stats.missingTiles;
                    if (zoomSettled) {
                        wanted.insert(key);
                        cache.request(key, std::move(job));
                    }
                    continue;
                }
            }
            exact.push_back({std::move(tile), (tx - column) / count * camera.worldWidth()});
        }
    }

    // Stand-ins: what was on screen, scaled and moved to this camera. Always
    // blended: the raster engine scales a blended image on its direct path,
    // while a scaled copy in Source mode takes the per-span path, several
    // times slower. An opaque tile blends to the same pixels.
    struct StandIn {
        const ShownTile* shown;
        QList<QRectF> places;
    };
    std::vector<ShownTile>& shown = m_shown[runIndex];
    std::vector<StandIn> standIns;
    if (!complete) {
        QSet<const MapTile*> current;
        for (const Placed& placed : exact) {
            current.insert(placed.tile.get());
        }
        for (const ShownTile& old : shown) {
            if (!current.contains(old.tile.get())) {
                if (QList<QRectF> places = placesOf(*old.tile, camera); !places.isEmpty()) {
                    standIns.push_back({&old, std::move(places)});
                }
            }
        }
    }
    const auto exactTopLeft = [&](const Placed& placed) {
        const QPointF at = (placed.tile->worldOrigin + QPointF(placed.shift, 0.0) - origin) * ratio;
        return QPoint(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
    };
    // Above and below the world, or where tiles are still missing, the
    // background shows: filled only where no tile will cover it, since at
    // pixel ratio 2 a frame's fill costs as much as its copy of the tiles.
    if (opaque && !(complete && topRow >= 0 && bottomRow < count)) {
        QRegion open(QRectF(QPointF(0.0, 0.0), camera.size() * ratio).toAlignedRect());
        for (const Placed& placed : exact) {
            open -= QRect(exactTopLeft(placed), placed.tile->image.size());
        }
        for (const StandIn& standIn : standIns) {
            if (standIn.shown->tile->image.hasAlphaChannel()) {
                continue;
            }
            for (const QRectF& place : standIn.places) {
                open -= innerPixels(QRectF(place.topLeft() * ratio, place.size() * ratio));
            }
        }
        const DevicePixels devicePixels(painter);
        for (const QRect& gap : open) {
            painter.fillRect(gap, m_scene.background());
        }
    }
    std::vector<ShownTile> next;
    for (const StandIn& standIn : standIns) {
        for (const QRectF& place : standIn.places) {
            painter.drawImage(place, standIn.shown->tile->image);
        }
        ++m_stats.scaledTiles;
        next.push_back(*standIn.shown);
    }
    // Exact tiles are copied pixel for pixel, in device pixels, on the blitting path.
    painter.save();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.setCompositionMode(opaque ? QPainter::CompositionMode_Source
                                      : QPainter::CompositionMode_SourceOver);
    for (const Placed& placed : exact) {
        painter.drawImage(exactTopLeft(placed), placed.tile->image);
        ++m_stats.exactTiles;
        next.push_back({placed.tile});
    }
    painter.restore();
    shown = std::move(next);
}

QImage renderToImage(MapScene& scene, const MapCamera& camera, double pixelRatio) {
    const MapCamera atRatio = camera.withSize(camera.size(), pixelRatio);
    QImage image((camera.size() * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    MapRenderer renderer(scene);
    renderer.paint(painter, atRatio, MapRenderer::Mode::Sync);
    return image;
}

}  // namespace varnek
