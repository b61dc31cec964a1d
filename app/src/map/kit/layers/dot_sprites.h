#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>

#include <mutex>

class QPainter;

namespace varnek {

// How a screen-sized dot looks: its radius in logical pixels, fill and border.
struct DotLook {
    double radius = 4.0;
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0.0;

    friend bool operator==(const DotLook&, const DotLook&) = default;
};

// Dots drawn as copies of small pre-drawn images: each look at each device
// ratio is rasterised once, antialiased, and every dot of it is one unscaled
// image copy in device pixels instead of an antialiased ellipse outline. Safe
// to share between threads: cached layers paint on several workers at once.
class DotSprites {
public:
    // Looks kept before the table starts over: zooming changes the radius of
    // every look each frame, while one frame of a layer may draw hundreds of
    // colours, which must all fit or every frame draws them again.
    static constexpr qsizetype kMaxSprites = 4096;

    // The look's image in device pixels at the ratio, the dot's centre on the
    // centre of its middle pixel; the copy shares the cached pixels.
    QImage spriteFor(const DotLook& look, double ratio);
    qsizetype cachedCount() const;

    // Copies the sprite so that its middle pixel covers the device pixel
    // under the point; the painter draws in device pixels (DevicePixels).
    static void draw(QPainter& painter, const QImage& sprite, QPointF device);
    // Where draw() puts the sprite's top-left pixel.
    static QPoint topLeftOf(const QImage& sprite, QPointF device);

private:
    struct Key {
        double radius;
        QRgb fill;
        QRgb border;
        double borderWidth;
        double ratio;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.radius, key.fill, key.border, key.borderWidth, key.ratio);
        }
    };

    mutable std::mutex m_mutex;
    QHash<Key, QImage> m_sprites;
};

}  // namespace varnek
