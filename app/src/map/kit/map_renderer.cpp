#include "map/kit/map_renderer.h"

#include "map/kit/device_pixels.h"
#include "map/kit/key_mix.h"
#include "map/kit/map_camera.h"
#include "map/kit/map_crs.h"
#include "map/kit/world_wrap.h"
#include "platform/mapped_image.h"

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
    tile.image = mapped_image::create(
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
// view and as many again: room to pan back a little, and for one zoom's tiles
// while the next one's are made. In bytes it follows the view's size and pixel
// ratio, so a screen of ratio 2 keeps as much of the map as one of ratio 1.
qint64 tileBudgetFor(const MapCamera& camera, size_t runs) {
    constexpr double kViewsKept = 2.0;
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

}  // namespace

MapRenderer::MapRenderer(MapScene& scene) : m_scene(scene) {}

void MapRenderer::paint(QPainter& painter, const MapCamera& camera, Mode mode, bool zoomSettled) {
    m_stats = {};
    const MapLayerList all = m_scene.stack();
    // A cached bottom run carries the background in its tiles and fills it
    // itself only where they leave a gap: a full-frame fill is a large part
    // of a frame at pixel ratio 2.
    if (all.isEmpty() || all.front()->caching() == MapLayerCaching::Live) {
        painter.fillRect(QRectF(QPointF(0.0, 0.0), camera.size()), m_scene.background());
    }
    const QList<MapCamera> copies = copyCameras(camera);
    QSet<MapTileKey> wanted;
    size_t runIndex = 0;
    bool nothingBelow = true;
    for (qsizetype i = 0; i < all.size();) {
        if (all[i]->caching() == MapLayerCaching::Live) {
            painter.save();
            paintWorldCopies(painter, *all[i], copies);
            painter.restore();
            nothingBelow = false;
            ++i;
            continue;
        }
        MapLayerList run;
        while (i < all.size() && all[i]->caching() == MapLayerCaching::Cached) {
            run.append(all[i++]);
        }
        if (m_shown.size() <= runIndex) {
            m_shown.resize(runIndex + 1);
        }
        paintCachedRun(painter, camera, run, runIndex++, nothingBelow, mode, zoomSettled, wanted);
        nothingBelow = false;
    }
    m_shown.resize(runIndex);
    m_scene.tileCache().setByteBudget(tileBudgetFor(camera, runIndex));
    if (mode == Mode::Async) {
        m_scene.tileCache().keepOnlyRequests(wanted);
    }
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
