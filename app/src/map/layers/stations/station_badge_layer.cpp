/*
 * Presents a badge list as a live map layer, with separate paths for normal and zooming frames
 * that both go to the painter. Construction fills the raster cache for the tones and shapes in use
 * and fixes the accessibility text, which therefore describes the list as it was then. The sprites
 * object is handed on to the painter.
 */
#include "map/layers/stations/station_badge_layer.h"

#include <algorithm>
#include <array>

#include <utility>
#include <vector>

#include "theme/jma_palette.h"

namespace varnek {

StationBadgeLayer::StationBadgeLayer(std::shared_ptr<const QList<StationBadge>> badges,
                                     StationBadgeLook look, const MapCamera& camera,
                                     std::shared_ptr<StationBadgeSprites> sprites)
    : MapLayer(MapLayerCaching::Live),
      m_painter(badges, look, camera, std::move(sprites)),
      m_label(semanticsLabel(*badges)) {
    // One lookup per distinct tone and shape; rebuilds run on every zoom frame,
    // so the walk builds no strings.
    std::array<bool, 2 * StationBadgeSprites::kToneCount> warmed{};
    // The slot index depends only on the badge, so repeated tones cost one array read. Slots must
    // stay below twice the tone count.
    for (const StationBadge& badge : *badges) {
        bool& done = warmed[StationBadgeSprites::toneSlot(badge)];
        if (!done) {
            done = true;
            // The returned image is dropped; the call matters for leaving the raster in the cache.
            StationBadgeImageCache::imageFor(look, badge.shape, *badge.tone);
        }
    }
}

QString StationBadgeLayer::semanticsLabel(const QList<StationBadge>& badges) {
    // Badges are grouped by label text, not tone code. Labels 1, 2, 1 yield "震度1 2 个、震度2 1 个"
    // after the prefix, and an empty list yields the prefix alone.
    std::vector<std::pair<QStringView, int>> counts;
    for (const StationBadge& badge : badges) {
        auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
            return entry.first == badge.tone->label;
        });
        if (found == counts.end()) {
            counts.emplace_back(badge.tone->label, 1);
        } else {
            ++found->second;
        }
    }
    QStringList parts;
    for (const auto& [label, count] : counts) {
        parts.append(QStringLiteral("震度") + label.toString() + u' ' + QString::number(count) +
                     QStringLiteral(" 个"));
    }
    return QStringLiteral("地图震度图标：") + parts.join(QStringLiteral("、"));
}

void StationBadgeLayer::paint(QPainter& painter, const MapCamera& camera) const {
    m_painter.paint(painter, camera);
}

void StationBadgeLayer::paintWhileZooming(QPainter& painter, const MapCamera& camera) const {
    m_painter.paintWhileZooming(painter, camera);
}

}  // namespace varnek
