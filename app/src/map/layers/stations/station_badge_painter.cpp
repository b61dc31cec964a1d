/*
 * Draws station badges as unscaled copies of rasters resampled beforehand. The constructor
 * projects each badge position once at zoom 0; paintBadges multiplies those points up to the
 * camera's zoom, drops the ones beyond the margin and asks the shared StationBadgeSprites for an
 * image. That table fills slot by slot as tones are met and holds for one look, scale and ratio,
 * so use() or useWhileZooming() must run before spriteFor() in every frame.
 */
#include "map/layers/stations/station_badge_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "map/kit/projection/map_crs.h"
#include "map/kit/render/device_pixels.h"
#include "map/kit/render/sprite_copies.h"
#include "map/map_style.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

// Has to equal the world width that latLngToPixel works with at zoom 0, since paintBadges divides
// worldWidth() by it: a world 2048 px wide gives a factor of 8.
constexpr double kBadgeZoomZeroWidth = 256.0;

// toneSlot indexes the sprite array by tone rank, so a palette of another size must fail to
// compile here rather than run past the array.
static_assert(StationBadgeSprites::kToneCount == jma_palette::kJmaTones.size());

// The smallest rectangle that holds every pixel of the image that is not
// fully transparent; premultiplied, such a pixel is zero. A zoom resamples
// every tone in one frame, so each row is only searched from its ends.
QRect opaqueBounds(const QImage& image) {
    const int width = image.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* first = std::find_if(row, row + width, [](QRgb pixel) { return pixel != 0; });
        if (first == row + width) {
            continue;
        }
        // Searching backwards stops at first at the latest, so a pixel is certain to be found.
        // base() points one past that pixel, hence the - 1 below: with pixels 1 to 3 set in a row
        // of 5, first is 1, base() is 4 and right becomes 3.
        const auto last =
            std::find_if(std::make_reverse_iterator(row + width), std::make_reverse_iterator(first),
                         [](QRgb pixel) { return pixel != 0; });
        left = std::min(left, static_cast<int>(first - row));
        right = std::max(right, static_cast<int>(last.base() - row) - 1);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool sameBadgeCamera(const MapCamera& a, const MapCamera& b) {
    return a.center() == b.center() && a.zoom() == b.zoom() && a.size() == b.size() &&
           a.pixelRatio() == b.pixelRatio();
}

}  // namespace

size_t StationBadgeSprites::toneSlot(const StationBadge& badge) {
    // Even slots hold the other shape, odd ones the square: a square badge of rank 3 gets slot 7.
    return size_t(2 * badge.tone->rank) + (badge.shape == StationBadgeShape::square ? 1 : 0);
}

void StationBadgeSprites::use(const StationBadgeLook& look, double scale, double ratio) {
    // Compared exactly: any difference in scale drops all sprites, which is why a moving zoom goes
    // through useWhileZooming instead.
    if (scale != m_scale || ratio != m_ratio || look != m_look) {
        m_sprites.fill(Sprite());
        m_look = look;
        m_scale = scale;
        m_ratio = ratio;
    }
}

void StationBadgeSprites::useWhileZooming(const StationBadgeLook& look, double scale,
                                          double ratio) {
    // The step is 0.03125. With 0.75 held, a scale of 0.76 is within half a step and keeps the
    // sprites; 0.77 is not, and is rounded to 25 steps, 0.78125. The held scale may also be an
    // exact one left by use().
    if (look == m_look && ratio == m_ratio && std::abs(scale - m_scale) <= kZoomingScaleStep / 2) {
        return;
    }
    use(look, std::round(scale / kZoomingScaleStep) * kZoomingScaleStep, ratio);
}

const StationBadgeSprites::Sprite& StationBadgeSprites::spriteFor(const StationBadge& badge) {
    Sprite& sprite = m_sprites[toneSlot(badge)];
    // An edge of 0 marks a slot that is not filled yet. The minimum of 1 set below keeps a very
    // small badge from looking unfilled and being resampled for every badge.
    if (sprite.edge == 0) {
        StationBadgeLook rasterLook = m_look;
        rasterLook.pixelRatio = m_ratio;
        const QImage raster =
            StationBadgeImageCache::imageFor(rasterLook, badge.shape, *badge.tone);
        const double side =
            (badge.tone->badgeSize + 2 * StationBadgeImageCache::kMarginPx) * m_scale;
        sprite.edge = std::max(1, static_cast<int>(std::lround(side * m_ratio)));
        QImage whole =
            raster.scaled(sprite.edge, sprite.edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect drawn = opaqueBounds(whole);
        sprite.offset = drawn.topLeft();
        // For a fully transparent raster drawn is a null rectangle, for which QImage::copy returns
        // the whole image; the offset is then (0, 0) and still fits.
        sprite.image = whole.copy(drawn);
        // Positions and sizes are in device pixels from here on, so the image must not carry a
        // ratio that would shrink it again.
        sprite.image.setDevicePixelRatio(1.0);
    }
    return sprite;
}

StationBadgePainter::StationBadgePainter(std::shared_ptr<const QList<StationBadge>> badges,
                                         StationBadgeLook look, const MapCamera& camera,
                                         std::shared_ptr<StationBadgeSprites> sprites)
    : m_badges(std::move(badges)),
      m_look(std::move(look)),
      m_camera(camera),
      m_sprites(std::move(sprites)) {
    const MapCrs& crs = WrappingEpsg3857::instance();
    // Runs parallel to the badge list: entry i belongs to badge i, which paintBadges relies on.
    m_zoomZero.reserve(m_badges->size());
    for (const StationBadge& badge : *m_badges) {
        m_zoomZero.push_back(crs.latLngToPixel(badge.position, 0.0));
    }
}

void StationBadgePainter::paint(QPainter& painter, const MapCamera& camera) const {
    paintBadges(painter, camera, false);
}

void StationBadgePainter::paintWhileZooming(QPainter& painter, const MapCamera& camera) const {
    paintBadges(painter, camera, true);
}

void StationBadgePainter::paintBadges(QPainter& painter, const MapCamera& camera,
                                      bool zooming) const {
    const double scale = MapStyle::stationScaleForZoom(camera.zoom());
    const double factor = camera.worldWidth() / kBadgeZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    const double width = camera.size().width();
    const double height = camera.size().height();
    // Each badge is a copy of its sprite at a whole device pixel.
    const DevicePixels devicePixels(painter);
    const double ratio = devicePixels.ratio();
    if (zooming) {
        m_sprites->useWhileZooming(m_look, scale, ratio);
    } else {
        m_sprites->use(m_look, scale, ratio);
    }
    SpriteCopies copies;
    copies.reserve(size_t(m_badges->size()));
    for (qsizetype i = 0; i < m_badges->size(); ++i) {
        const QPointF at = m_zoomZero[size_t(i)] * factor - origin;
        // Tested on the badge's centre, so the margin keeps badges that only partly reach into the
        // view. Written as a negation so that a NaN position is skipped too.
        if (!(at.x() >= -kCullMarginPx && at.x() < width + kCullMarginPx &&
              at.y() >= -kCullMarginPx && at.y() < height + kCullMarginPx)) {
            continue;
        }
        const StationBadgeSprites::Sprite& sprite = m_sprites->spriteFor((*m_badges)[i]);
        // Centres the uncropped raster on the station. For x = 100.3, a ratio of 2 and an edge of
        // 45 the corner is 200.6 - 22.5 = 178.1, rounded to 178; the crop offset is added after
        // rounding, so cropping does not move the badge.
        const QPointF corner = at * ratio - QPointF(sprite.edge / 2.0, sprite.edge / 2.0);
        copies.add(QPoint(static_cast<int>(std::lround(corner.x())),
                          static_cast<int>(std::lround(corner.y()))) +
                       sprite.offset,
                   sprite.image);
    }
    copies.draw(painter);
}

bool StationBadgePainter::shouldRepaint(const StationBadgePainter& previous) const {
    return previous.m_badges != m_badges || !sameBadgeCamera(previous.m_camera, m_camera) ||
           previous.m_look != m_look;
}

}  // namespace varnek
