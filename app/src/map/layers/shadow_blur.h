#pragma once

#include <QImage>

namespace varnek::shadow_blur {

// A blur radius in logical pixels as the Gaussian's sigma (radius / sqrt(3) + 0.5).
double sigmaForRadius(double radius);

// The shape of mask (its alpha) blurred by a separable Gaussian of sigma
// device pixels, as a black image of the same size whose alpha is scaled by
// opacity (0 to 1). Only for images of labels and symbols: the blur runs
// once per raster, never per frame.
QImage blackShadowOf(const QImage& mask, double sigma, double opacity);

}  // namespace varnek::shadow_blur
