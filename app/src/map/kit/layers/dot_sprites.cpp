/*
 * Keeps one antialiased image for each dot look and device ratio, and works out where a copy of it
 * goes. Lookup and rasterising happen under one mutex, so threads that ask for the same new look
 * draw it once.
 */
#include "map/kit/layers/dot_sprites.h"

#include "map/kit/render/same_pixels.h"

#include <QPainter>

#include <cmath>

namespace varnek {
namespace {

QImage rasteriseDot(const DotLook& look, double ratio) {
    const bool bordered = look.border.alpha() > 0 && look.borderWidth > 0.0;
    // Radius 3 with a border of 2 at ratio 1.5 reaches 4, or 6 device pixels, and gives a side of
    // 15.
    const double reach = look.radius + (bordered ? look.borderWidth / 2.0 : 0.0);
    // Odd device sizes put the centre on a pixel centre, as a dot drawn at a
    // whole-pixel position would have it.
    const int side = 2 * static_cast<int>(std::ceil(reach * ratio)) + 3;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The dot is painted through pixels but image is returned, so both must refer to the same
    // memory.
    QImage pixels = samePixels(image);
    {
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(side / 2.0, side / 2.0);
        painter.scale(ratio, ratio);
        painter.setBrush(look.fill.alpha() > 0 ? QBrush(look.fill) : QBrush(Qt::NoBrush));
        painter.setPen(bordered ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
        painter.drawEllipse(QPointF(0.0, 0.0), look.radius, look.radius);
    }
    return image;
}

}  // namespace

QImage DotSprites::spriteFor(const DotLook& look, double ratio) {
    const Key key{look.radius, look.fill.rgba(), look.border.rgba(), look.borderWidth, ratio};
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_sprites.constFind(key); found != m_sprites.constEnd()) {
        return *found;
    }
    // Images already handed out stay valid, since each QImage keeps its shared pixels alive.
    if (m_sprites.size() >= kMaxSprites) {
        m_sprites.clear();
    }
    return *m_sprites.insert(key, rasteriseDot(look, ratio));
}

qsizetype DotSprites::cachedCount() const {
    const std::lock_guard lock(m_mutex);
    return m_sprites.size();
}

void DotSprites::draw(QPainter& painter, const QImage& sprite, QPointF device) {
    painter.drawImage(topLeftOf(sprite, device), sprite);
}

QPoint DotSprites::topLeftOf(const QImage& sprite, QPointF device) {
    // A 15 pixel sprite has a half of 7, so a centre at 20.6 starts it at 13. Floor, unlike a bare
    // cast, also rounds down below zero: -0.5 gives -1.
    const int half = sprite.width() / 2;
    return {static_cast<int>(std::floor(device.x())) - half,
            static_cast<int>(std::floor(device.y())) - half};
}

}  // namespace varnek
