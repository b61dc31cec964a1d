#include "map/kit/render/sprite_copies.h"

#include "map/kit/render/raster_target.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace varnek {
namespace {

// Far enough ahead for the rows to arrive while the copies between are drawn,
// near enough that they are still in the cache when their turn comes.
constexpr size_t kFetchAhead = 4;
constexpr int kCacheLine = 64;

// Asks for the rows the copy will blend over, clipped to what the painter may change.
void fetchTarget(const RasterTarget& target, QPoint shift, QPoint topLeft, const QImage& image) {
    const QRect pixels = QRect(topLeft + shift, image.size()) & target.clip;
    if (pixels.isEmpty()) {
        return;
    }
    const qsizetype rowBytes = qsizetype(pixels.width()) * qsizetype(sizeof(QRgb));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const uchar* row = target.bits + target.bytesPerLine * y + pixels.left() * sizeof(QRgb);
        for (qsizetype at = 0; at < rowBytes; at += kCacheLine) {
            __builtin_prefetch(row + at);
        }
        __builtin_prefetch(row + rowBytes - 1);
    }
}

}  // namespace

void SpriteCopies::draw(QPainter& painter) const {
    // Only a painter that moves device pixels by whole pixels has its target rows where the
    // copies land; any other draws the same without the rows fetched first.
    std::optional<RasterTarget> target = rasterTargetOf(painter);
    if (target && (target->scaleX != 1.0 || target->scaleY != 1.0 ||
                   target->dx != std::round(target->dx) || target->dy != std::round(target->dy))) {
        target.reset();
    }
    const QPoint shift =
        target ? QPoint(static_cast<int>(target->dx), static_cast<int>(target->dy)) : QPoint();
    const auto fetch = [&](size_t i) {
        if (target && i < m_copies.size()) {
            fetchTarget(*target, shift, m_copies[i].topLeft, m_copies[i].image);
        }
    };
    for (size_t i = 0; i < kFetchAhead; ++i) {
        fetch(i);
    }
    for (size_t i = 0; i < m_copies.size(); ++i) {
        fetch(i + kFetchAhead);
        painter.drawImage(m_copies[i].topLeft, m_copies[i].image);
    }
}

}  // namespace varnek
