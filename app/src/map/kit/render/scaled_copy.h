#pragma once

class QImage;
class QPainter;
class QRect;
class QRectF;

namespace varnek::scaled_copy {

// Draws an image without alpha scaled onto `target`, a rectangle of the
// painter's device pixels, over the device pixels of `part` only: each pixel
// whose centre lies in the target takes the image's pixel under that centre,
// as Qt draws an image scaled without smoothing, at about twice its speed.
//
// Draws nothing and returns false unless the image is 32-bit RGB and the
// painter draws in device pixels (moved by whole pixels at most) into an
// image that rasterTargetOf accepts: the caller then draws with Qt.
bool draw(QPainter& painter, const QRectF& target, const QImage& image, const QRect& part);

}  // namespace varnek::scaled_copy
