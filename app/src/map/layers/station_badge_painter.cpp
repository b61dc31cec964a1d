/*
 * Draws station badges by copying cached rasters to projected points. The constructor projects
 * each position once at zoom 0, and paint() only scales and shifts those points for the camera it
 * is given. The projected points and the badge list share indices, so neither may change without
 * the other.
 */
#include "map/layers/station_badge_painter.h"

#include <QPainter>

#include <array>

#include "hazard/jma_palette.h"
#include "map/kit/map_crs.h"
#include "map/map_style.h"

namespace varnek {
namespace {

constexpr double kBadgeZoomZeroWidth = 256.0;

bool sameBadgeCamera(const MapCamera& a, const MapCamera& b) {
    return a.center() == b.center() && a.zoom() == b.zoom() && a.size() == b.size() &&
           a.pixelRatio() == b.pixelRatio();
}

}  // namespace

StationBadgePainter::StationBadgePainter(std::shared_ptr<const QList<StationBadge>> badges,
                                         StationBadgeLook look, const MapCamera& camera)
    : m_badges(std::move(badges)), m_look(std::move(look)), m_camera(camera) {
    const MapCrs& crs = WrappingEpsg3857::instance();
    m_zoomZero.reserve(m_badges->size());
    for (const StationBadge& badge : *m_badges) {
        m_zoomZero.push_back(crs.latLngToPixel(badge.position, 0.0));
    }
}

void StationBadgePainter::paint(QPainter& painter, const MapCamera& camera) const {
    const double scale = MapStyle::stationScaleForZoom(camera.zoom());
    // A world 1024 px wide gives a factor of 4, so a zoom-zero point at x = 100 lands at 400 minus
    // the origin.
    const double factor = camera.worldWidth() / kBadgeZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    const double width = camera.size().width();
    const double height = camera.size().height();
    StationBadgeLook look = m_look;
    // The ratio comes from the camera being drawn, which may differ from the one given at
    // construction.
    look.pixelRatio = camera.pixelRatio();
    // One raster per tone and shape, fetched on first use in this drawing.
    std::array<QImage, 2 * jma_palette::kJmaTones.size()> rasters;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (qsizetype i = 0; i < m_badges->size(); ++i) {
        const QPointF at = m_zoomZero[size_t(i)] * factor - origin;
        // Written as a negated range test so that a NaN coordinate is skipped too.
        if (!(at.x() >= -kCullMarginPx && at.x() < width + kCullMarginPx &&
              at.y() >= -kCullMarginPx && at.y() < height + kCullMarginPx)) {
            continue;
        }
        const StationBadge& badge = (*m_badges)[i];
        // Each tone rank owns two slots, circle then square: rank 3 as a square uses slot 7. Ranks
        // must stay below the number of tones.
        QImage& raster = rasters[size_t(2 * badge.tone->rank) +
                                 (badge.shape == StationBadgeShape::square ? 1 : 0)];
        if (raster.isNull()) {
            raster = StationBadgeImageCache::imageFor(look, badge.shape, *badge.tone);
        }
        // The raster includes the shadow margin, so the target does too; this keeps the plate's
        // centre on the station.
        const double side = (badge.tone->badgeSize + 2 * StationBadgeImageCache::kMarginPx) * scale;
        painter.drawImage(QRectF(at.x() - side / 2.0, at.y() - side / 2.0, side, side), raster);
    }
    painter.restore();
}

bool StationBadgePainter::shouldRepaint(const StationBadgePainter& previous) const {
    // Lists are compared by pointer, so an equal list in a new object still repaints.
    return previous.m_badges != m_badges || !sameBadgeCamera(previous.m_camera, m_camera) ||
           previous.m_look != m_look;
}

}  // namespace varnek
