#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "theme/text_theme.h"

class QPainter;

namespace varnek {

// One line of station-label text, left to right, laid out once: its size, and
// the text with its two blurred black shadows rasterised on first use at a
// pixel ratio, so that frames only copy the image. UI thread only.
class StationTextLayout {
public:
    // Room around the text for the shadows, in logical pixels.
    static constexpr int kPaddingPx = 6;

    StationTextLayout(QString text, TextStyle style);

    const QString& text() const { return m_text; }
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }

    // The text at (kPaddingPx, kPaddingPx) logical pixels on a transparent
    // image of ceil((size + 2 x padding) x ratio) device pixels; a ratio that
    // is not a finite number above 0 counts as 1.
    const QImage& image(double pixelRatio) const;
    // Draws the text's top-left corner at the point, at the painter's ratio.
    void paint(QPainter& painter, const QPointF& topLeft) const;

private:
    QString m_text;
    TextStyle m_style;
    QSizeF m_size;
    mutable QImage m_image;
    mutable double m_imageRatio = 0.0;
};

}  // namespace varnek
