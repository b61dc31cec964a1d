/*
 * Decides for each tile whether the service's image can be used as it is or must be rebuilt from
 * shifted positions. render() goes from cheap tests to dearer ones: zoom, coarse box, rings
 * touching the tile, then the mesh; a tile found to need no shift gets the plain decoder result.
 * Otherwise it requests the service tiles the mesh names and warps them on the worker pool. The
 * rings are loaded on first need and shared between renders through Coverage.
 */
#include "map/tiles/street_tile_renderer.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "async/deferred.h"
#include "async/worker_outcome.h"
#include "async/worker_pool.h"
#include "map/tiles/street_tile_warp.h"

namespace varnek {

namespace {

constexpr int kPlainUpToZoom = 6;

using LoadedRings = std::shared_ptr<const std::optional<std::vector<CoverageRing>>>;

}  // namespace

// The rings, loaded on first need; a failed load stays failed.
struct StreetTileRenderer::Coverage {
    CoverageLoader loader;
    std::shared_ptr<Deferred<LoadedRings>> loaded;

    QCoro::Task<LoadedRings> rings() {
        if (!loaded) {
            // Set before the work starts, so a render arriving during the load waits for the same
            // result instead of loading again.
            loaded = Deferred<LoadedRings>::create();
            const std::shared_ptr<Deferred<LoadedRings>> pending = loaded;
            worker::deliver(
                worker::run([load = loader] {
                    return LoadedRings(
                        std::make_shared<const std::optional<std::vector<CoverageRing>>>(load()));
                }),
                QCoreApplication::instance(), [pending](worker::Outcome<LoadedRings> result) {
                    if (result.failure) {
                        pending->fail(result.failure);
                    } else {
                        pending->resolve(std::move(*result.value));
                    }
                });
        }
        co_return co_await loaded->wait();
    }
};

StreetTileRenderer::StreetTileRenderer(CoverageLoader loader)
    : m_coverage(
          std::make_shared<Coverage>(Coverage{.loader = std::move(loader), .loaded = nullptr})) {}

QCoro::Task<std::optional<QImage>> StreetTileRenderer::render(TileCoordinates tile,
                                                              TileDecoder decoder) {
    if (tile.z <= kPlainUpToZoom) {
        co_return co_await decoder(tile);
    }
    const TileBox box = street_tile_warp::boxOf(tile);
    if (!street_tile_warp::inCoarseBox(box)) {
        co_return co_await decoder(tile);
    }
    // This copy keeps Coverage alive if the renderer is destroyed during the wait.
    const std::shared_ptr<Coverage> coverage = m_coverage;
    const LoadedRings loaded = co_await coverage->rings();
    // Without rings nothing tells whether this tile is shifted, so the caller gets no image rather
    // than one that may be misplaced.
    if (!loaded->has_value()) {
        co_return std::nullopt;
    }
    // The pointers lead into the rings owned by loaded, so they are valid only as long as it is
    // held.
    std::vector<const CoverageRing*> touching;
    for (const CoverageRing& ring : **loaded) {
        if (ring.touches(box.west, box.east, box.south, box.north)) {
            touching.push_back(&ring);
        }
    }
    const std::optional<StreetTileMesh> mesh =
        touching.empty() ? std::nullopt : street_tile_warp::meshFor(tile, touching);
    if (!mesh) {
        co_return co_await decoder(tile);
    }
    // Every request is made before the first is awaited, so they can overlap. Row by row from the
    // left is the order in which compositeOf() indexes the tiles.
    std::vector<QCoro::Task<std::optional<QImage>>> requests;
    for (int y = mesh->firstTile.y(); y <= mesh->lastTile.y(); ++y) {
        for (int x = mesh->firstTile.x(); x <= mesh->lastTile.x(); ++x) {
            requests.push_back(decoder({x, y, tile.z}));
        }
    }
    std::vector<std::optional<QImage>> serviceTiles;
    for (QCoro::Task<std::optional<QImage>>& request : requests) {
        serviceTiles.push_back(co_await request);
    }
    // One image is enough to go on, since missing ones are left transparent.
    if (std::ranges::none_of(serviceTiles, [](const auto& image) { return image.has_value(); })) {
        co_return std::nullopt;
    }
    // Made before the co_await: GCC 12 destroys a lambda temporary inside a co_await twice.
    QFuture<QImage> warping =
        QtConcurrent::run(&worker::pool(), [warpMesh = *mesh, tiles = std::move(serviceTiles)] {
            return street_tile_warp::warp(warpMesh, tiles);
        });
    QImage image = co_await warping;
    co_return image;
}

}  // namespace varnek
