/*
 * Stands in for a tile source so that a test decides when each tile arrives and whether it loads
 * or fails. Asking for an image starts nothing; its load() adds a request to the shared list and
 * waits, and the answer methods resolve those requests and then run the resumed coroutines. A test
 * should end with answerOpen(), and the provider has to outlive the images it made, because they
 * point back to it.
 */
#pragma once

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

#include "async/deferred.h"
#include "map/kit/tiles/tile_image.h"

namespace varnek::testing {

// A tile provider whose loads wait until the test answers them.
class ScriptedTiles final : public TileProvider {
public:
    // The answer is shared between this list and the waiting coroutine, so neither depends on how
    // long the other keeps it.
    struct Request {
        TileCoordinates tile;
        std::shared_ptr<Deferred<TileImageLoad>> answer;
    };

    std::shared_ptr<const TileImage> imageFor(TileCoordinates tile) const override {
        return std::make_shared<Image>(this, tile);
    }

    static QImage solid(QColor color) {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }

    // Answers every open request of the zoom with a solid image, or with an error.
    void answerAll(int z, QColor color) {
        for (Request& request : requests) {
            if (request.tile.z == z) {
                request.answer->resolve(TileImageLoad{.image = solid(color)});
            }
        }
        // Runs the continuations before returning, so a test can check their effect straight after
        // the call.
        runPostedResumes();
    }
    void failAll(int z) {
        for (Request& request : requests) {
            if (request.tile.z == z) {
                request.answer->resolve(TileImageLoad{.error = QStringLiteral("refused")});
            }
        }
        runPostedResumes();
    }
    // Ends the loads still waiting, so no coroutine outlives the test.
    void answerOpen() {
        for (Request& request : requests) {
            request.answer->resolve(TileImageLoad{.error = QStringLiteral("closed")});
        }
        runPostedResumes();
    }
    // Answered requests stay in the list, so this counts all loads ever started at the zoom and
    // not just the open ones.
    int requestsAt(int z) const {
        return static_cast<int>(
            std::ranges::count(requests, z, [](const Request& r) { return r.tile.z; }));
    }

    // Mutable because load() is const and reaches the provider through a const pointer, yet has to
    // add to the list.
    mutable std::vector<Request> requests;

private:
    class Image final : public TileImage {
    public:
        Image(const ScriptedTiles* owner, TileCoordinates tile) : m_owner(owner), m_tile(tile) {}

        // Tiles one or more world widths apart count as the same image, but only within one
        // provider.
        bool sameImage(const TileImage& other) const override {
            const auto* image = dynamic_cast<const Image*>(&other);
            return image != nullptr && image->m_owner == m_owner &&
                   image->m_tile.wrapped() == m_tile.wrapped();
        }
        // Hashes the same wrapped coordinates that sameImage() compares, so equal images have
        // equal hashes.
        size_t hash() const override { return qHash(m_tile.wrapped()); }
        QCoro::Task<TileImageLoad> load() const override {
            auto answer = Deferred<TileImageLoad>::create();
            // Listed before the wait begins; otherwise the test would have nothing to answer. Each
            // call adds its own request, even for a tile asked for before.
            m_owner->requests.push_back({m_tile, answer});
            co_return co_await answer->wait();
        }

    private:
        const ScriptedTiles* m_owner;
        TileCoordinates m_tile;
    };
};

}  // namespace varnek::testing
