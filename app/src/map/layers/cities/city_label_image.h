#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace varnek {

// The raster images of city labels: each name is laid out and its shadows
// blurred once per tier and pixel ratio, so that a frame only copies images.
// Safe to call from any thread; all share one cache.
class CityLabelImageCache {
public:
    static constexpr qsizetype kMaxImages = 4096;
    static constexpr int kPaddingPx = 4;
    static constexpr int kMaxEdgePx = 16384;

    // The label on a transparent image of ceil((text + 8) * ratio) device
    // pixels each way (1 to 16,384), the text at (4, 4) logical pixels. A ratio
    // that is not a finite number above 0 counts as 1. Past 4,096 images the
    // cache is emptied before the next one is stored.
    static QImage imageFor(const QString& name, int tier, double pixelRatio);
    static qsizetype cachedCount();
    // The ratio, or 1 when it is not a finite number above 0.
    static double usableRatio(double pixelRatio);
};

}  // namespace varnek
