#pragma once

#include <QColor>
#include <QRectF>

class QImage;
class QPainter;

namespace varnek {

// Qt's raster engine hands a fill of about a hundred spans or more (a span is
// one row's run of pixels) to a thread pool of its own and waits for it: on a
// busy machine that wait held the UI thread for several milliseconds in the
// middle of a warning's first paint, and for most of a weather frame whose
// tiles are drawn scaled. The functions here draw as QPainter does and with the
// same pixels, but always on the calling thread: in bands of a few device rows
// each draw stays on this thread; the bands' clips only pick rows of the one
// shape, so no seam shows.

// Fills a rounded box in the colour, anti-aliased and without outline, as
// QPainter::drawRoundedRect does.
void fillRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& color);

// Draws the image stretched over the target, as QPainter::drawImage does.
void drawImageStretched(QPainter& painter, const QRectF& target, const QImage& image);

}  // namespace varnek
