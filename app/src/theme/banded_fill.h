#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace varnek {

// Fills a rounded box in the colour, anti-aliased and without outline, as
// QPainter::drawRoundedRect does and with the same pixels, but always on the
// calling thread. Qt's raster engine hands a fill of about a hundred rows or
// more to a thread pool of its own and waits for it: on a busy machine that
// wait held the UI thread for several milliseconds in the middle of a warning's
// first paint. In bands of a few device rows each fill stays on this thread;
// the bands' clips only pick rows of the one shape, so no seam shows.
void fillRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& color);

}  // namespace varnek
