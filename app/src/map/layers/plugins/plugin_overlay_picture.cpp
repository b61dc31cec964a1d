/*
 * Paints an overlay's look once into an image and copies that image on later draws. pictureFor()
 * hands out one shared picture per look, and its pixels are made on the first draw() through
 * imageAt().
 */
#include "map/layers/plugins/plugin_overlay_picture.h"

#include <QHash>
#include <QPainter>

#include <cmath>

#include "map/kit/render/device_pixels.h"
#include "map/kit/render/same_pixels.h"

namespace varnek {

PluginOverlayPicture::PluginOverlayPicture(PluginOverlayLook look, Painter paint)
    : m_look(std::move(look)), m_paint(paint) {}

QImage PluginOverlayPicture::imageAt(double ratio) const {
    const std::lock_guard lock(m_mutex);
    // One image is kept, for the last ratio asked; another ratio repaints and replaces it.
    if (m_ratio != ratio) {
        // Rounded up so no edge is cut: 30 at ratio 1.25 is 37.5 and takes 38 pixels.
        const QSize pixels(static_cast<int>(std::ceil(m_look.size.width() * ratio)),
                           static_cast<int>(std::ceil(m_look.size.height() * ratio)));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QImage shared = samePixels(image);
            QPainter painter(&shared);
            painter.scale(ratio, ratio);
            m_paint(painter, QRectF(QPointF(0.0, 0.0), m_look.size), m_look);
        }
        m_image = std::move(image);
        m_ratio = ratio;
    }
    return m_image;
}

void PluginOverlayPicture::draw(QPainter& painter, const QRectF& box) const {
    const DevicePixels devicePixels(painter);
    const QImage image = imageAt(devicePixels.ratio());
    const QPointF corner = box.topLeft() * devicePixels.ratio();
    // Whole device pixels keep the copy sharp; floor(x + 0.5) rounds halves upwards on both sides
    // of zero, 2.5 to 3 and -2.5 to -2.
    painter.drawImage(QPoint(static_cast<int>(std::floor(corner.x() + 0.5)),
                             static_cast<int>(std::floor(corner.y() + 0.5))),
                      image);
}

std::shared_ptr<const PluginOverlayPicture> PluginOverlayPictures::pictureFor(
    const PluginOverlayLook& look, PluginOverlayPicture::Painter paint) {
    static std::mutex mutex;
    static QHash<PluginOverlayLook, std::shared_ptr<const PluginOverlayPicture>> pictures;
    const std::lock_guard lock(mutex);
    if (const auto found = pictures.constFind(look); found != pictures.constEnd()) {
        return *found;
    }
    // A full cache is emptied whole; markers still holding a picture keep it.
    if (pictures.size() >= kMaxPictures) {
        pictures.clear();
    }
    return *pictures.insert(look, std::make_shared<const PluginOverlayPicture>(look, paint));
}

}  // namespace varnek
