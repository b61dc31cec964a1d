#include "map/kit/tiles/tile_layer.h"

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_range.h"
#include "map/kit/widget/map_controller.h"
#include "theme/banded_fill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnek {

TileLayerTile::TileLayerTile(TileCoordinates coordinates, std::shared_ptr<const TileImage> source,
                             std::optional<QImage> image, std::optional<QString> loadError)
    : m_coordinates(coordinates),
      m_source(std::move(source)),
      m_image(std::move(image)),
      m_loadError(std::move(loadError)) {}

// What the drawing reads: it paints on the UI thread, like every live layer.
struct TileLayer::Shown {
    QHash<TileCoordinates, std::shared_ptr<TileLayerTile>> tiles;
    std::optional<TileRange> range;
    double opacity = 1.0;
};

namespace {

double tileLatitude(double row, int z) {
    const double t = row / std::exp2(z);
    return (2.0 * std::atan(std::exp((1.0 - 2.0 * t) * std::numbers::pi)) - std::numbers::pi / 2) *
           180.0 / std::numbers::pi;
}

double tileLongitude(double column, int z) {
    return column / std::exp2(z) * 360.0 - 180.0;
}

void paintTiles(const QHash<TileCoordinates, std::shared_ptr<TileLayerTile>>& tiles,
                const TileRange& range, double opacity, QPainter& painter,
                const MapCamera& camera) {
    if (opacity <= 0.0) {
        return;
    }
    std::vector<const TileLayerTile*> ready;
    for (const std::shared_ptr<TileLayerTile>& tile : tiles) {
        if (tile->isReady()) {
            ready.push_back(tile.get());
        }
    }
    // The current zoom on top, the zooms furthest from it at the bottom.
    std::ranges::sort(ready, [&range](const TileLayerTile* a, const TileLayerTile* b) {
        return std::abs(a->coordinates().z - range.z) > std::abs(b->coordinates().z - range.z);
    });
    const QRectF view(QPointF(0.0, 0.0), camera.size());
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, camera.zoom() != range.z);
    for (const TileLayerTile* tile : ready) {
        const TileCoordinates& at = tile->coordinates();
        const QPointF northWest =
            camera.latLngToScreen(LatLng{tileLatitude(at.y, at.z), tileLongitude(at.x, at.z)});
        const QPointF southEast = camera.latLngToScreen(
            LatLng{tileLatitude(at.y + 1, at.z), tileLongitude(at.x + 1, at.z)});
        const QRectF target(northWest, southEast);
        if (target.intersects(view)) {
            drawImageStretched(painter, target, *tile->image());
        }
    }
}

}  // namespace

TileLayer::TileLayer(MapScene& scene, MapController& controller, TileLayerOptions options,
                     QObject* parent)
    : QObject(parent),
      m_scene(scene),
      m_controller(controller),
      m_options(std::move(options)),
      m_shown(std::make_shared<Shown>()) {
    m_shown->opacity = m_options.opacity;
    const std::shared_ptr<Shown> shown = m_shown;
    m_drawing = std::make_shared<PainterLayer>(
        [weak = std::weak_ptr<Shown>(shown)](QPainter& painter, const MapCamera& camera) {
            if (const std::shared_ptr<Shown> state = weak.lock(); state && state->range) {
                paintTiles(state->tiles, *state->range, state->opacity, painter, camera);
            }
        },
        // Each tile is drawn from its own place on the map, whatever the view shows. Held
        // across a scroll, a pixel of a scaled tile may be a step of a channel off a fresh
        // drawing's: the raster engine steps through a scaled row from where each span starts.
        PainterLayerOptions{.anchoredToMap = true});
    connect(&controller, &MapController::cameraChanged, this, [this] { update(); });
    if (m_options.reset) {
        connect(m_options.reset, &TileLayerReset::reset, this, [this] { reset(); });
    }
    update();
}

TileLayer::~TileLayer() = default;

double TileLayer::opacity() const {
    return m_shown->opacity;
}

void TileLayer::setOpacity(double opacity) {
    if (m_shown->opacity != opacity) {
        m_shown->opacity = opacity;
        m_scene.requestRepaint(*m_drawing);
    }
}

std::optional<int> TileLayer::tileZoom() const {
    return m_shown->range ? std::optional<int>(m_shown->range->z) : std::nullopt;
}

QList<std::shared_ptr<const TileLayerTile>> TileLayer::tiles() const {
    QList<std::shared_ptr<const TileLayerTile>> all;
    for (const std::shared_ptr<TileLayerTile>& tile : m_shown->tiles) {
        all.append(tile);
    }
    return all;
}

bool TileLayer::isSettled() const {
    return std::ranges::none_of(m_shown->tiles, [this](const std::shared_ptr<TileLayerTile>& tile) {
        return tile->isLoading() && m_shown->range && tile->coordinates().z == m_shown->range->z;
    });
}

void TileLayer::reset() {
    m_shown->tiles.clear();
    update();
    m_scene.requestRepaint(*m_drawing);
}

void TileLayer::update() {
    const MapCamera& camera = m_controller.camera();
    auto& tiles = m_shown->tiles;
    if (camera.zoom() < m_options.minZoom || camera.zoom() > m_options.maxZoom) {
        m_shown->range.reset();
        tiles.clear();
        return;
    }
    const TileRange range = tile_range::visible(
        camera,
        tile_range::nativeZoom(camera.zoom(), m_options.minNativeZoom, m_options.maxNativeZoom));
    m_shown->range = range;
    QSet<TileCoordinates> wanted;
    if (!range.isEmpty()) {
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int j = 0; j < range.columns(); ++j) {
                wanted.insert(TileCoordinates{range.firstColumn + j, row, range.z}.wrapped());
            }
        }
    }
    bool allReady = true;
    for (const TileCoordinates& tile : std::as_const(wanted)) {
        if (!tiles.contains(tile)) {
            place(tile);
        }
        if (const auto found = tiles.constFind(tile);
            found != tiles.constEnd() && !found.value()->isReady()) {
            allReady = false;
        }
    }
    // Tiles of other zooms stay while they still cover part of the view and
    // the current zoom has gaps; tiles of the current zoom while they are in view.
    bool shownDropped = false;
    tiles.removeIf([&](const auto& entry) {
        const TileLayerTile& tile = *entry.value();
        if (tile.coordinates().z == range.z) {
            return !wanted.contains(tile.coordinates());
        }
        const bool dropped =
            allReady || !tile.isReady() || !tile_range::overlaps(range, tile.coordinates());
        shownDropped = shownDropped || (dropped && tile.isReady());
        return dropped;
    });
    // A tile of the current zoom leaves when it leaves the view; one of another zoom may leave
    // from under translucent tiles still in view, and the map's held pixels must not keep it.
    if (shownDropped) {
        m_scene.requestRepaint(*m_drawing);
    }
}

void TileLayer::place(const TileCoordinates& coordinates) {
    auto tile =
        std::make_shared<TileLayerTile>(coordinates, m_options.provider->imageFor(coordinates));
    m_shown->tiles.insert(coordinates, tile);
    if (std::optional<QImage> cached = m_scene.tileImages().find(tile->source())) {
        tile->m_image = std::move(*cached);
        if (m_options.tileBuilt) {
            m_options.tileBuilt(tile);
        }
        return;
    }
    if (m_options.tileBuilt) {
        m_options.tileBuilt(tile);
    }
    startUnawaited(QStringLiteral("tile load"), load(tile));
}

QCoro::Task<void> TileLayer::load(std::shared_ptr<TileLayerTile> tile) {
    const AliveGuard alive(this);
    const std::shared_ptr<const TileImage> source = tile->source();
    TileImageLoad loaded = co_await source->load();
    if (!alive) {
        co_return;
    }
    if (loaded.image) {
        m_scene.tileImages().insert(source, *loaded.image);
    }
    // A tile dropped meanwhile (moved out of view, reset) is no longer shown.
    if (m_shown->tiles.value(tile->coordinates()) != tile) {
        co_return;
    }
    if (loaded.image) {
        tile->m_image = std::move(loaded.image);
    } else {
        tile->m_loadError = loaded.error;
    }
    if (m_options.tileBuilt) {
        m_options.tileBuilt(tile);
    }
    if (tile->m_loadError && m_options.onTileError) {
        m_options.onTileError(tile, *tile->m_loadError);
    }
    if (!alive) {
        co_return;
    }
    update();
    m_scene.requestRepaint(*m_drawing);
    Q_EMIT tileFinished();
}

}  // namespace varnek
