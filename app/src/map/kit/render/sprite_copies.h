#pragma once

#include <QImage>
#include <QPoint>

#include <vector>

class QPainter;

namespace varnek {

// Small images copied, unscaled, to whole device pixels of a painter that
// draws in device pixels (DevicePixels), in the order they were added. Each
// copy blends over the target's rows, and at pixel ratio 2 a view's rows are
// 33 MB, far out of the caches: hundreds of badges or dots scattered over it
// spent most of their time waiting for those rows to come from memory, one
// row after the other. So while one image is drawn, the target rows of those
// a few places later are already on their way.
class SpriteCopies {
public:
    void reserve(size_t count) { m_copies.reserve(count); }
    void add(QPoint topLeft, const QImage& image) { m_copies.push_back({topLeft, image}); }
    void draw(QPainter& painter) const;

private:
    struct Copy {
        QPoint topLeft;
        QImage image;  // shares the sprite's pixels
    };
    std::vector<Copy> m_copies;
};

}  // namespace varnek
