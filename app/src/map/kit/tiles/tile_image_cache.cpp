/*
 * Keeps decoded images in a list ordered by use, with an index from each key to its list node.
 * Both change together, and the byte count follows every node added or dropped.
 */
#include "map/kit/tiles/tile_image_cache.h"

namespace varnek {

namespace tile_image {

const QImage& transparentPlaceholder() {
    static const QImage placeholder = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return placeholder;
}

}  // namespace tile_image

TileImageCache::TileImageCache(qint64 byteBudget) : m_byteBudget(byteBudget) {}

std::optional<QImage> TileImageCache::find(const std::shared_ptr<const TileImage>& key) {
    const auto found = m_index.find(key);
    if (found == m_index.end()) {
        return std::nullopt;
    }
    // Splicing relinks the node without moving it, so the iterator held in the index stays valid.
    m_lru.splice(m_lru.begin(), m_lru, found->second);
    return found->second->image;
}

void TileImageCache::insert(const std::shared_ptr<const TileImage>& key, QImage image) {
    // Without this, emplace would leave an existing key pointing at its old node, and the replaced
    // image would still be counted.
    remove(key);
    m_bytes += image.sizeInBytes();
    m_lru.push_front({key, std::move(image)});
    m_index.emplace(key, m_lru.begin());
    // The newest image stays even when it alone exceeds the budget: it is on screen.
    while (m_bytes > m_byteBudget && m_lru.size() > 1) {
        const Entry& oldest = m_lru.back();
        m_bytes -= oldest.image.sizeInBytes();
        // The index entry goes first, as its key is read from the node that pop_back destroys.
        m_index.erase(oldest.key);
        m_lru.pop_back();
    }
}

void TileImageCache::remove(const std::shared_ptr<const TileImage>& key) {
    const auto found = m_index.find(key);
    if (found == m_index.end()) {
        return;
    }
    m_bytes -= found->second->image.sizeInBytes();
    m_lru.erase(found->second);
    m_index.erase(found);
}

}  // namespace varnek
