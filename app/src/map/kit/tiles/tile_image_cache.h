#pragma once

#include <QImage>

#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "map/kit/tiles/tile_image.h"

namespace varnek {

// Decoded tile images, least recently used first out once their bytes exceed
// the budget. Only loaded images enter it: a failed tile is asked for again.
class TileImageCache {
public:
    explicit TileImageCache(qint64 byteBudget = 64ll * 1024 * 1024);

    // The image, marked as most recently used; none when absent.
    std::optional<QImage> find(const std::shared_ptr<const TileImage>& key);
    void insert(const std::shared_ptr<const TileImage>& key, QImage image);
    void remove(const std::shared_ptr<const TileImage>& key);

    qint64 bytes() const { return m_bytes; }
    qint64 byteBudget() const { return m_byteBudget; }
    int size() const { return static_cast<int>(m_lru.size()); }

private:
    struct Entry {
        std::shared_ptr<const TileImage> key;
        QImage image;
    };
    struct KeyHash {
        size_t operator()(const std::shared_ptr<const TileImage>& key) const { return key->hash(); }
    };
    struct KeyEqual {
        bool operator()(const std::shared_ptr<const TileImage>& a,
                        const std::shared_ptr<const TileImage>& b) const {
            return a->sameImage(*b);
        }
    };

    qint64 m_byteBudget;
    qint64 m_bytes = 0;
    std::list<Entry> m_lru;  // most recent first
    std::unordered_map<std::shared_ptr<const TileImage>, std::list<Entry>::iterator, KeyHash,
                       KeyEqual>
        m_index;
};

}  // namespace varnek
