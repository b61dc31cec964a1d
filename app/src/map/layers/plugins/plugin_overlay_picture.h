#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>

class QPainter;

namespace varnek {

// How a marker or text box of the overlay layer looks; equal looks draw the same picture.
struct PluginOverlayLook {
    enum class Kind { marker, text };
    Kind kind = Kind::marker;
    QSizeF size{};
    QColor color{};
    QString text{};

    friend bool operator==(const PluginOverlayLook&, const PluginOverlayLook&) = default;
    friend size_t qHash(const PluginOverlayLook& look, size_t seed = 0) {
        return qHashMulti(seed, static_cast<int>(look.kind), look.size.width(), look.size.height(),
                          look.color.rgba(), look.text);
    }
};

// A fixed-size picture of the overlay layer (a marker's dot with its label, a text box), drawn
// once per device pixel ratio and then only copied: laying out a label and antialiasing an
// outline for each of thousands of markers in every frame would take the frame tens of
// milliseconds. Safe to draw from several threads.
class PluginOverlayPicture {
public:
    // Draws the look into the box it is given, (0, 0) to the look's size, in logical pixels.
    using Painter = void (*)(QPainter&, const QRectF&, const PluginOverlayLook&);

    PluginOverlayPicture(PluginOverlayLook look, Painter paint);

    // Copies the picture into the box, its top-left corner at the nearest device pixel.
    void draw(QPainter& painter, const QRectF& box) const;

private:
    QImage imageAt(double ratio) const;

    PluginOverlayLook m_look;
    Painter m_paint;
    mutable std::mutex m_mutex;
    mutable QImage m_image;  // at m_ratio
    mutable double m_ratio = 0.0;
};

// The pictures of every look the layer has drawn lately, shared by its rebuilds: plugins that
// publish anew every few seconds mostly move or keep their shapes, and a new snapshot would
// otherwise draw every picture again in its first frame. Past kMaxPictures looks the cache starts
// over. Safe to use from several threads.
class PluginOverlayPictures {
public:
    static constexpr qsizetype kMaxPictures = 4096;

    // The look's picture, made with paint when the cache has none.
    static std::shared_ptr<const PluginOverlayPicture> pictureFor(
        const PluginOverlayLook& look, PluginOverlayPicture::Painter paint);
};

}  // namespace varnek
