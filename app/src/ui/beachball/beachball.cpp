/*
 * Shows a focal-mechanism ball as a widget whose picture is rendered once into a pixmap and then
 * fetched from the application-wide cache. The widget holds a BeachballPainter with the inputs. A
 * paint event asks for the picture, which builds a key from those inputs, looks it up and renders
 * only on a miss.
 */
#include "ui/beachball/beachball.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace varnek {

namespace {

// Every input that changes the picture, bit for bit.
QString beachballCacheKey(const BeachballPainter& ball, qreal size, qreal ratio) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << size << ratio << ball.resolution() << ball.showAxes() << ball.tensor().has_value();
    if (ball.tensor()) {
        for (const double component : ball.tensor()->components) {
            out << component;
        }
    }
    // The presence flag keeps a missing axis apart from one at the centre, since both write the
    // point (0, 0).
    for (const auto& axis : {ball.pAxis(), ball.tAxis()}) {
        out << axis.has_value() << axis.value_or(QPointF());
    }
    return QStringLiteral("varnek.beachball:") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace

// m_size is declared before m_painter, so it is ready when the resolution is derived from it. A
// NaN, infinite or non-positive size becomes 0.
Beachball::Beachball(std::optional<BeachballTensor> tensor, qreal size, bool showAxes,
                     std::optional<QPointF> pAxis, std::optional<QPointF> tAxis, QWidget* parent)
    : QWidget(parent),
      m_size(std::isfinite(size) && size > 0 ? size : 0),
      m_painter(std::move(tensor), BeachballPainter::resolutionFor(m_size), showAxes, pAxis,
                tAxis) {
    const int side = static_cast<int>(std::ceil(m_size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Beachball::setMechanism(std::optional<BeachballTensor> tensor, bool showAxes,
                             std::optional<QPointF> pAxis, std::optional<QPointF> tAxis) {
    BeachballPainter next(std::move(tensor), BeachballPainter::resolutionFor(m_size), showAxes,
                          pAxis, tAxis);
    if (next.shouldRepaint(m_painter)) {
        m_painter = std::move(next);
        update();
    }
}

QPixmap Beachball::picture(const BeachballPainter& painter, qreal size, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QString key = beachballCacheKey(painter, size, ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    // Rounding up keeps the last partial pixel: size 30.5 at ratio 1.5 is 45.75, so 46 pixels.
    const int pixels = static_cast<int>(std::ceil(size * ratio));
    if (pixels <= 0) {
        return {};
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is moved into a pixmap.
        QPainter canvas(&image);
        painter.paint(canvas, QSizeF(size, size));
    }
    cached = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, cached);
    return cached;
}

void Beachball::paintEvent(QPaintEvent*) {
    const QPixmap shown = picture(m_painter, m_size, devicePixelRatioF());
    if (!shown.isNull()) {
        QPainter(this).drawPixmap(0, 0, shown);
    }
}

}  // namespace varnek
