#include "map/kit/render/map_renderer.h"

#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/device_pixels.h"
#include "map/kit/render/key_mix.h"
#include "map/kit/render/raster_buffers.h"
#include "map/kit/render/same_pixels.h"
#include "map/kit/render/unsplit_fills.h"
#include "map/kit/render/scaled_copy.h"

#include <QPainter>
#include <QRegion>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace varnek {
namespace {

void paintWorldCopies(QPainter& painter, const MapLayer& layer, const QList<MapCamera>& copies,
                      bool zoomSettled = true) {
    for (const MapCamera& copy : copies) {
        if (zoomSettled) {
            layer.paint(painter, copy);
        } else {
            layer.paintWhileZooming(painter, copy);
        }
    }
}

QList<MapCamera> copyCameras(const MapCamera& camera) {
    QList<MapCamera> copies;
    for (int k : world_wrap::worldCopyShifts(camera)) {
        copies.append(world_wrap::cameraForWorldCopy(camera, k));
    }
    return copies;
}

// Open sea, and the inside of land at the closer zooms, fill whole tiles with
// one colour: such a tile keeps one pixel of it instead of a quarter of a
// megabyte at pixel ratio 2. Only an opaque or a wholly transparent colour,
// where a fill with it leaves the pixels the whole image would.
void keepOnePixelIfOneColour(MapTile& tile) {
    const QImage& image = tile.image;
    if (image.isNull() || image.depth() != 32) {
        return;
    }
    const QRgb first = *reinterpret_cast<const QRgb*>(image.constBits());
    if (qAlpha(first) != 255 && first != 0) {
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(),
                         [first](QRgb pixel) { return pixel == first; })) {
            return;
        }
    }
    QImage pixel(1, 1, image.format());
    pixel.fill(first);
    tile.solidSize = image.size();
    tile.image = std::move(pixel);
}

// Draws a tile at its own size, the painter drawing in device pixels.
void drawExact(QPainter& painter, const MapTile& tile, QPoint topLeft) {
    if (!tile.isSolid()) {
        painter.drawImage(topLeft, tile.image);
        return;
    }
    // A wholly transparent one leaves what lies below as it is.
    if (const QRgb colour = tile.image.pixel(0, 0); qAlpha(colour) == 255) {
        painter.fillRect(QRect(topLeft, tile.solidSize), QColor(colour));
    }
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
    QImage pixels = samePixels(tile.image);
    {
        QPainter painter(&pixels);
        painter.scale(ratio, ratio);
        const QList<MapCamera> copies = copyCameras(camera);
        for (const auto& layer : layers) {
            paintWorldCopies(painter, *layer, copies);
        }
    }
    keepOnePixelIfOneColour(tile);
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

// Device pixels that newer tiles fill, and of those the ones they make opaque.
struct Coverage {
    QRegion filled;
    QRegion opaque;

    void add(const QRegion& pixels, bool isOpaque) {
        filled += pixels;
        if (isOpaque) {
            opaque += pixels;
        }
    }
};

// An old tile standing in for missing ones: where, in device pixels, each
// world copy of it falls, and the part of that in view it is drawn over.
struct StandIn {
    struct Piece {
        QRectF device;
        QRegion open;
        bool whole;  // open where it is in view: drawn without a clip
    };
    std::shared_ptr<const MapTile> tile;
    std::vector<Piece> pieces;
};

// The old tile as it stands in under the camera, below the tiles the
// coverage holds, to which it adds what it fills; none when it shows nowhere.
std::optional<StandIn> standInFor(std::shared_ptr<const MapTile> tile, const MapCamera& camera,
                                  Coverage& coverage) {
    const double ratio = camera.pixelRatio();
    const QRect view = QRectF(QPointF(0.0, 0.0), camera.size() * ratio).toAlignedRect();
    StandIn standIn{std::move(tile), {}};
    for (const QRectF& place : placesOf(*standIn.tile, camera)) {
        const QRectF device(place.topLeft() * ratio, place.size() * ratio);
        const QRect inView = device.toAlignedRect() & view;
        QRegion open = QRegion(inView) - coverage.filled;
        if (open.isEmpty()) {
            continue;
        }
        coverage.add(open & innerPixels(device), !standIn.tile->image.hasAlphaChannel());
        const bool whole = open.rectCount() == 1 && open.boundingRect() == inView;
        standIn.pieces.push_back({device, std::move(open), whole});
    }
    return standIn.pieces.empty() ? std::nullopt : std::optional(std::move(standIn));
}

// Draws the stand-in scaled, only over its open pixels; the painter draws in
// device pixels. An opaque tile is copied by our own scaled copy wherever the
// painter allows it: a whole view of stand-ins at ratio 2 took Qt 6 to 8 ms.
// Otherwise Qt draws it, always blended: the raster engine scales a blended
// image on its direct path, while a scaled copy in Source mode takes the
// per-span path, several times slower; an opaque tile blends to the same
// pixels. A part is drawn under a rectangular clip, which keeps the direct path.
void drawStandIn(QPainter& painter, const StandIn& standIn) {
    const QImage& image = standIn.tile->image;
    for (const StandIn::Piece& piece : standIn.pieces) {
        for (const QRect& part : piece.open) {
            if (scaled_copy::draw(painter, piece.device, image, part)) {
                continue;
            }
            if (piece.whole) {
                painter.drawImage(piece.device, image);
                continue;
            }
            painter.save();
            painter.setClipRect(part, Qt::IntersectClip);
            painter.drawImage(piece.device, image);
            painter.restore();
        }
    }
}

// The first layer of the cached run the layer is in, or the layer itself when
// live: tiles are made for a whole run, so a backdrop cannot hold part of one.
qsizetype runStart(const MapLayerList& all, qsizetype layer) {
    while (layer > 0 && layer < all.size() && all[layer]->caching() == MapLayerCaching::Cached &&
           all[layer - 1]->caching() == MapLayerCaching::Cached) {
        --layer;
    }
    return layer;
}

bool isAnchored(const MapLayerList& layers) {
    return std::ranges::all_of(layers, [](const auto& layer) {
        return layer->caching() == MapLayerCaching::Cached || layer->isAnchoredToMap();
    });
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

// The camera that sees a rectangle of the view's device pixels, as if it were a view of its own.
MapCamera cameraOfPart(const MapCamera& view, const QRect& devicePixels) {
    const double ratio = view.pixelRatio();
    const QRectF part(QPointF(devicePixels.topLeft()) / ratio, QSizeF(devicePixels.size()) / ratio);
    return view.withCenterZoom(view.screenToLatLng(part.center()), view.zoom())
        .withSize(part.size(), ratio);
}

// Layers that draw with the font or pen they find draw on the backdrop as they would on the view.
void drawLike(QPainter& backdrop, const QPainter& view) {
    backdrop.setFont(view.font());
    backdrop.setPen(view.pen());
    backdrop.setBrush(view.brush());
    backdrop.setRenderHints(view.renderHints());
}

// A piece of the view as the backdrop paints it, with a camera of its own so
// that layers skip what lies outside it, as tiles do. Layers cull by what
// their drawing reaches, give or take rounding: the camera sees a little more
// than the piece. The painter is left drawing the piece's logical pixels.
MapCamera beginPiece(QPainter& backdrop, const QPainter& view, const MapCamera& camera,
                     const QRect& piece) {
    const double ratio = camera.pixelRatio();
    const int margin = static_cast<int>(std::ceil(2.0 * ratio));
    const QRect seen = piece.adjusted(-margin, -margin, margin, margin);
    drawLike(backdrop, view);
    backdrop.translate(seen.topLeft());
    backdrop.scale(ratio, ratio);
    return cameraOfPart(camera, seen);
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
    // Asked of the workers once the frame is painted: started at once, they
    // would take their share of a core from the rest of the frame.
    std::vector<std::pair<MapTileKey, MapTileCache::Job>> requests{};
    size_t runIndex = 0;  // of the next run of cached layers
    // The way a scroll moves the view, in signs: its strips ask for the tiles beyond them.
    QPoint ahead{};
};

// What a frame does with the backdrop, and the bottom layers it gives.
struct MapRenderer::BackdropPlan {
    enum class Use { None, Copy, Scroll, Compose };
    Use use = Use::None;
    qsizetype layers = 0;
    quint64 key = 0;
    QPoint shift{};  // device pixels, for a scroll
    // The bottom layers the held picture may take in once copied or scrolled:
    // those above it that held still over this frame and the last.
    qsizetype raiseTo = 0;
};

void MapRenderer::paint(QPainter& painter, const MapCamera& camera, Mode mode, bool zoomSettled) {
    m_stats = {};
    const MapLayerList all = m_scene.stack();
    Pass pass{camera, copyCameras(camera), mode, zoomSettled};
    BackdropPlan plan = planBackdrop(all, pass);
    if (plan.use != BackdropPlan::Use::None) {
        paintFromBackdrop(painter, all, plan, pass);
    }
    // The layers above the backdrop are the ones that change from frame to frame: strokes and
    // translucent shapes whose fills Qt would hand to its pool span batch by span batch.
    unsplit_fills::paint([&] { paintLayers(painter, all, plan.layers, all.size(), pass); });
    std::vector<quint64> drawings;
    drawings.reserve(size_t(all.size()));
    for (const auto& layer : all) {
        drawings.push_back(layer->drawingVersion());
    }
    m_painted =
        PaintedFrame{std::move(drawings), m_scene.background().rgba(), camera, isWhole(m_stats)};
    m_shown.resize(pass.runIndex);
    m_scene.tileCache().setByteBudget(tileBudgetFor(camera, pass.runIndex));
    if (mode == Mode::Async) {
        m_scene.tileCache().keepOnlyRequests(pass.wanted);
        for (auto& [key, job] : pass.requests) {
            m_scene.tileCache().request(key, std::move(job));
        }
    }
    // The buffers of dropped tiles serve the tiles made while a view fills in;
    // once it is whole they would only add to the map's memory. So would the
    // tiles of other zooms, in the room the budget keeps for panning back: a
    // zoom stands in from the tiles its frames show.
    if (isWhole(m_stats)) {
        if (zoomSettled) {
            const MapTileGrid grid(camera.zoom(), camera.pixelRatio());
            m_scene.tileCache().keepOnlyGrid(grid.zoomKey(), grid.ratioKey());
        }
        RasterBuffers::shared().releaseKept();
    }
}

void MapRenderer::releaseBackdrop() {
    m_backdrop.release();
    m_split = 0;
}

// A layer moving counts as changed in every frame; a new background changes them all.
qsizetype MapRenderer::lowestChanged(const MapLayerList& all) const {
    if (!m_painted || m_painted->background != m_scene.background().rgba()) {
        return 0;
    }
    const std::vector<quint64>& before = m_painted->drawings;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (size_t(i) >= before.size() || all[i]->drawingVersion() != before[size_t(i)] ||
            all[i]->isAnimating()) {
            return i;
        }
    }
    return all.size();
}

// The backdrop holds the layers under the lowest one changed since the last
// frame, and stays there while it holds, even when a frame's changes lie
// higher: a weather frame replaced under a track while the next frame's tiles
// come in above it would otherwise have the basemap composed anew at each
// replacement. Once it no longer holds, it goes to the lowest layer the frame
// changed; with none changed, it holds them all while the view scrolls by
// whole device pixels over layers all anchored to the map (a pan of a still
// map paints only the strips that come into view), and otherwise goes away
// with its memory. While the view moves
// or those layers change, they are painted as they are: composing them would
// cost a copy more each frame. Once a frame finds them as the last one left
// them, whole, they are composed into the backdrop, which the frames after
// copy for as long as they stay so. Layers anchored to the map are also
// composed, and then scrolled, while the view moves by whole device pixels.
// A picture held low after a change takes in the live layers above it once
// they held still for two frames (raisableTo): new station readings would
// otherwise have every frame after them paint the stations again. Not after
// one: a weather frame shown while the next one's tiles come in above it
// would be taken in, and its replacement a frame later would have the basemap
// composed anew.
MapRenderer::BackdropPlan MapRenderer::planBackdrop(const MapLayerList& all, const Pass& pass) {
    using Use = BackdropPlan::Use;
    const QRgb background = m_scene.background().rgba();
    // A background that lets the view's old pixels show through leaves no picture to hold.
    if (qAlpha(background) != 255) {
        releaseBackdrop();
        return {};
    }
    const qsizetype changed = lowestChanged(all);
    // The layers under both held still over this frame and the last.
    const qsizetype stillTwice = std::min(changed, m_changedBefore);
    m_changedBefore = changed;
    const auto keyAt = [&](const MapCamera& camera) {
        return MapBackdrop::keyFor(camera, all.first(m_split), background);
    };
    if (m_split > 0 && m_split <= changed) {
        const quint64 key = keyAt(pass.camera);
        const qsizetype raiseTo = raisableTo(all, stillTwice);
        if (m_backdrop.holds(key)) {
            return {Use::Copy, m_split, key, {}, raiseTo};
        }
        // The view scrolled from the picture held, which the layers would still paint alike.
        const std::optional<StillPicture>& held = m_backdrop.held();
        if (pass.zoomSettled && held && isAnchored(all.first(m_split)) &&
            keyAt(held->camera) == held->key) {
            if (const std::optional<QPoint> shift =
                    MapBackdrop::wholePixelShift(held->camera, pass.camera)) {
                return {Use::Scroll, m_split, key, *shift, raiseTo};
            }
        }
    }
    const auto scrolledFromPainted = [&] {
        const std::optional<QPoint> shift =
            m_painted ? MapBackdrop::wholePixelShift(m_painted->camera, pass.camera) : std::nullopt;
        return shift && !shift->isNull();
    };
    // With nothing changed, a view scrolling over layers all anchored to the map holds them all:
    // its frames then paint only what comes into view.
    if (changed == all.size() && !(pass.zoomSettled && isAnchored(all) && scrolledFromPainted())) {
        releaseBackdrop();
        return {};
    }
    m_split = runStart(all, changed);
    // Layers drawn while the zoom moves may be inexact: a backdrop holds only exact drawings.
    if (m_split == 0 || !pass.zoomSettled) {
        return {};
    }
    // The layers under the split are as the last frame painted them: settled
    // when it did so whole, under this camera or one this one scrolled from.
    // The memory is asked for once the camera allows it, while missing tiles
    // still keep the frames from being whole: it is made on a worker meanwhile.
    const quint64 key = keyAt(pass.camera);
    const bool stillOrScrolled =
        m_painted && (keyAt(m_painted->camera) == key ||
                      (isAnchored(all.first(m_split)) && scrolledFromPainted()));
    if (!stillOrScrolled || !m_backdrop.isReadyFor(pass.camera, m_scene.layerBuilds()) ||
        !m_painted->whole) {
        return {};
    }
    return {Use::Compose, m_split, key};
}

// The split may rise over the layers above it that are live and anchored to
// the map, up to the lowest that changed lately (`still` on): those are painted
// into the held picture once, where each frame would paint them again, and it
// still scrolls. Cached layers stay above: their tiles may still be on the way.
qsizetype MapRenderer::raisableTo(const MapLayerList& all, qsizetype still) const {
    qsizetype to = m_split;
    const qsizetype below = runStart(all, still);
    while (to < below && all[to]->caching() == MapLayerCaching::Live &&
           all[to]->isAnchoredToMap()) {
        ++to;
    }
    return to;
}

void MapRenderer::paintFromBackdrop(QPainter& painter, const MapLayerList& all, BackdropPlan& plan,
                                    Pass& pass) {
    if (plan.use == BackdropPlan::Use::Copy) {
        m_stats = m_backdropStats;
        m_stats.fromBackdrop = true;
        pass.runIndex = cachedRunCount(all.first(plan.layers));
    } else if (plan.use == BackdropPlan::Use::Scroll) {
        scrollBackdrop(painter, all, plan.layers, plan.shift, plan.key, pass);
    } else {
        QPainter backdrop(&m_backdrop.begin(pass.camera));
        drawLike(backdrop, painter);
        paintLayers(backdrop, all, 0, plan.layers, pass);
        backdrop.end();
        if (isWhole(m_stats)) {
            m_backdrop.keep({plan.key, pass.camera});
            m_backdropStats = m_stats;
        }
    }
    if (plan.raiseTo > plan.layers && m_backdrop.holds(plan.key)) {
        raiseBackdrop(painter, all, plan, pass);
    }
    m_backdrop.copyInto(painter);
}

void MapRenderer::raiseBackdrop(QPainter& painter, const MapLayerList& all, BackdropPlan& plan,
                                const Pass& pass) {
    const QRect view =
        QRectF(QPointF(0.0, 0.0), pass.camera.size() * pass.camera.pixelRatio()).toAlignedRect();
    m_backdrop.paintPart(view, [&](QPainter& backdrop, const QRect& piece) {
        const MapCamera camera = beginPiece(backdrop, painter, pass.camera, piece);
        Pass piecePass{camera, copyCameras(camera), pass.mode, pass.zoomSettled};
        paintLayers(backdrop, all, plan.layers, plan.raiseTo, piecePass);
    });
    plan.layers = plan.raiseTo;
    plan.key =
        MapBackdrop::keyFor(pass.camera, all.first(plan.layers), m_scene.background().rgba());
    m_backdrop.keep({plan.key, pass.camera});
    m_split = plan.layers;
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
            paintWorldCopies(painter, *all[i], pass.copies, pass.zoomSettled);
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
        paintCachedRun(painter, run, pass.runIndex++, bottom, pass);
    }
}

// Paints into the backdrop only the strips a scroll brought into view, each
// with a camera of its own, so layers skip what lies outside it as tiles do.
void MapRenderer::scrollBackdrop(QPainter& painter, const MapLayerList& all, qsizetype still,
                                 QPoint shift, quint64 key, Pass& pass) {
    // Each strip stands old tiles in from what the view showed; the view then
    // shows those still in it and the strips' tiles.
    const std::vector<std::vector<ShownTile>> shownBefore = m_shown;
    std::vector<std::vector<ShownTile>> shownAfter(cachedRunCount(all.first(still)));
    for (size_t run = 0; run < shownAfter.size() && run < shownBefore.size(); ++run) {
        for (const ShownTile& old : shownBefore[run]) {
            if (!placesOf(*old.tile, pass.camera).isEmpty()) {
                shownAfter[run].push_back(old);
            }
        }
    }
    const QRegion exposed = m_backdrop.scrollBy(shift);
    for (const QRect& strip : exposed) {
        m_backdrop.paintPart(strip, [&](QPainter& backdrop, const QRect& piece) {
            const MapCamera camera = beginPiece(backdrop, painter, pass.camera, piece);
            Pass stripPass{camera, copyCameras(camera), pass.mode, pass.zoomSettled};
            stripPass.ahead =
                QPoint((shift.x() > 0) - (shift.x() < 0), (shift.y() > 0) - (shift.y() < 0));
            m_shown = shownBefore;
            paintLayers(backdrop, all, 0, still, stripPass);
            pass.wanted.unite(stripPass.wanted);
            std::ranges::move(stripPass.requests, std::back_inserter(pass.requests));
            for (size_t run = 0; run < shownAfter.size() && run < m_shown.size(); ++run) {
                for (const ShownTile& shown : m_shown[run]) {
                    if (std::ranges::none_of(shownAfter[run], [&](const ShownTile& kept) {
                            return kept.tile == shown.tile;
                        })) {
                        shownAfter[run].push_back(shown);
                    }
                }
            }
            m_stats.stripPixels += qint64(piece.width()) * piece.height();
        });
    }
    m_shown = std::move(shownAfter);
    pass.runIndex = m_shown.size();
    // A strip of stand-ins or gaps is shown once, never kept for later frames.
    if (isWhole(m_stats)) {
        m_backdrop.keep({key, pass.camera});
    }
    m_stats.fromBackdrop = true;
}

void MapRenderer::paintCachedRun(QPainter& painter, const MapLayerList& run, size_t runIndex,
                                 bool opaque, Pass& pass) {
    const MapCamera& camera = pass.camera;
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
    const auto jobFor = [&](int column, int ty) -> MapTileCache::Job {
        return [run, grid, zoom = camera.zoom(), ratio, column, ty, background] {
            return rasteriseTile(run, grid, zoom, ratio, column, ty, background);
        };
    };
    std::vector<Placed> exact;
    bool complete = true;
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const int column = ((tx % count) + count) % count;
            const MapTileKey key{drawing, grid.zoomKey(), grid.ratioKey(), column, ty};
            std::shared_ptr<const MapTile> tile = cache.find(key);
            if (!tile) {
                MapTileCache::Job job = jobFor(column, ty);
                if (pass.mode == Mode::Sync) {
                    tile = cache.rasteriseNow(key, job);
                } else {
                    complete = false;
                    ++m_stats.missingTiles;
                    if (pass.zoomSettled) {
                        pass.wanted.insert(key);
                        pass.requests.emplace_back(key, std::move(job));
                    }
                    continue;
                }
            }
            exact.push_back({std::move(tile), (tx - column) / count * camera.worldWidth()});
        }
    }
    // A strip that scrolled into view asks for the tiles just beyond it, where
    // the scroll goes on: the next strips then find them made, where a strip
    // of stand-ins would be shown once and the backdrop composed anew. Only
    // those: more would push the view's own tiles out of the cache's budget.
    if (!pass.ahead.isNull() && pass.zoomSettled && pass.mode == Mode::Async) {
        const int top = std::max(0, firstY - (pass.ahead.y() < 0 ? 1 : 0));
        const int bottom = std::min(count - 1, lastY + (pass.ahead.y() > 0 ? 1 : 0));
        for (int ty = top; ty <= bottom; ++ty) {
            for (int tx = firstX - (pass.ahead.x() < 0 ? 1 : 0);
                 tx <= lastX + (pass.ahead.x() > 0 ? 1 : 0); ++tx) {
                if (ty >= firstY && ty <= lastY && tx >= firstX && tx <= lastX) {
                    continue;
                }
                const int column = ((tx % count) + count) % count;
                const MapTileKey key{drawing, grid.zoomKey(), grid.ratioKey(), column, ty};
                pass.wanted.insert(key);
                pass.requests.emplace_back(key, jobFor(column, ty));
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
    const bool fillsGaps = opaque && !(complete && topRow >= 0 && bottomRow < count);
    Coverage coverage;
    if (!complete || fillsGaps) {
        for (const Placed& placed : exact) {
            coverage.add(QRect(exactTopLeft(placed), placed.tile->devicePixels()), true);
        }
    }
    // Stand-ins: what was on screen, scaled and moved to this camera, each
    // only where no newer tile covers the view: the exact ones, or a stand-in
    // shown above it. A scaled tile costs about three copies' time a pixel,
    // so a view half filled with new tiles must not pay for the old ones
    // under them too; an old tile covered all over is dropped.
    std::vector<ShownTile>& shown = m_shown[runIndex];
    std::vector<StandIn> standIns;  // topmost first
    if (!complete) {
        QSet<const MapTile*> current;
        for (const Placed& placed : exact) {
            current.insert(placed.tile.get());
        }
        for (auto old = shown.rbegin(); old != shown.rend(); ++old) {
            if (current.contains(old->tile.get())) {
                continue;
            }
            if (std::optional<StandIn> standIn = standInFor(old->tile, camera, coverage)) {
                standIns.push_back(std::move(*standIn));
            }
        }
    }
    if (fillsGaps) {
        const QRegion open =
            QRegion(QRectF(QPointF(0.0, 0.0), camera.size() * ratio).toAlignedRect()) -
            coverage.opaque;
        const DevicePixels devicePixels(painter);
        for (const QRect& gap : open) {
            painter.fillRect(gap, m_scene.background());
        }
    }
    std::vector<ShownTile> next;
    if (!standIns.empty()) {
        const DevicePixels devicePixels(painter);
        for (auto standIn = standIns.rbegin(); standIn != standIns.rend(); ++standIn) {
            drawStandIn(painter, *standIn);
            ++m_stats.scaledTiles;
            next.push_back({standIn->tile});
        }
    }
    // Exact tiles are copied pixel for pixel, in device pixels, on the blitting path.
    painter.save();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.setCompositionMode(opaque ? QPainter::CompositionMode_Source
                                      : QPainter::CompositionMode_SourceOver);
    for (const Placed& placed : exact) {
        drawExact(painter, *placed.tile, exactTopLeft(placed));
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
