#pragma once

#include <span>

#include "map/layers/ring_outline.h"

class QPainter;
class QRadialGradient;

namespace varnek::ring_band_filler {

// Fills the band between the focal circle and the outer circle of `shade`
// (both about the origin of the painter's user space, spread padded) straight
// into the pixels of the painter's image, as an aliased fill of the band with
// that gradient would: a pixel whose centre lies in the band takes the shade
// at its distance, blended source-over. With `dashes`, only pixels whose
// centre lies within one of those angles are filled. The band's edges are not
// smoothed: it is meant for shades that fade to nothing at both circles.
//
// Paints nothing and returns false unless the painter draws with the raster
// engine into a 32-bit premultiplied or RGB image, source-over at full
// opacity, under a transform that only scales (by positive factors) and
// translates, clipped by at most a rectangle: the caller then fills with Qt.
bool fill(QPainter& painter, const QRadialGradient& shade, std::span<const AngleSpan> dashes = {});

}  // namespace varnek::ring_band_filler
