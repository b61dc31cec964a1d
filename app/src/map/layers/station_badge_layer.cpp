/*
 * Wraps a badge list as a live map layer. Construction builds the spoken summary and requests the
 * raster of each distinct tone and shape, so that painting, which is left to the painter, finds
 * them made. The list must not be null, and each badge needs a tone.
 */
#include "map/layers/station_badge_layer.h"

#include <QSet>

#include <algorithm>

#include <utility>
#include <vector>

#include "hazard/jma_palette.h"

namespace varnek {

StationBadgeLayer::StationBadgeLayer(std::shared_ptr<const QList<StationBadge>> badges,
                                     StationBadgeLook look, const MapCamera& camera)
    : MapLayer(MapLayerCaching::Live),
      m_painter(badges, look, camera),
      m_label(semanticsLabel(*badges)) {
    QSet<QString> warmed;
    for (const StationBadge& badge : *badges) {
        // Tone code and shape together identify a raster here, because the look is the same for
        // the whole list.
        const QString toneKey =
            badge.tone->code.toString() + u'|' + station_badge::shapeName(badge.shape);
        if (!warmed.contains(toneKey)) {
            warmed.insert(toneKey);
            StationBadgeImageCache::imageFor(look, badge.shape, *badge.tone);
        }
    }
}

QString StationBadgeLayer::semanticsLabel(const QList<StationBadge>& badges) {
    // A vector searched linearly keeps the labels in order of first occurrence, which a hash would
    // lose.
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

}  // namespace varnek
