#pragma once

#include <QColor>
#include <QtGlobal>

#include "products/shakemap.h"

// Colours of ShakeMap grids: the MMI ramp, a plasma ramp for the other metrics
// and the per-value pixel of the shaking raster. Values are in display units
// (see toDisplay); colours written as 0xRRGGBB carry no alpha.
namespace varnek::shakemap_palette {

struct ShakemapPixel {
    int alpha;    // 0..205
    quint32 rgb;  // 0xRRGGBB

    friend bool operator==(const ShakemapPixel&, const ShakemapPixel&) = default;
};

// The ramp colour of an MMI class, the class clamped to 1..10.
QColor mmiFill(int mmiClass);
// A continuous MMI value on the ramp; white for a value that is not a number.
quint32 mmiRgb(double mmi);
// A position 0..1 on the plasma ramp; a position that is not a number starts the ramp.
quint32 plasmaRgb(double t);
// Position 0..1 of a non-MMI value on a logarithmic scale from 0.1 to 100 (PGV)
// or about 200 (the others); 0 for values not above 0.
double shakemapScaleT(ShakemapMetric metric, double value);
// One grid value as a raster pixel; transparent when it is not a number.
ShakemapPixel shakemapPixel(ShakemapMetric metric, double value);

}  // namespace varnek::shakemap_palette
