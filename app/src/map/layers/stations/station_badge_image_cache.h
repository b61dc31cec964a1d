#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <utility>

#include "map/layers/stations/station_badge.h"
#include "theme/text_theme.h"

namespace varnek {

// What a badge raster depends on beyond its tone and shape.
struct StationBadgeLook {
    TextStyle base{};  // the label's family, fallbacks, weight and letter spacing
    Qt::LayoutDirection direction = Qt::LeftToRight;
    double textScale = 1.0;
    double pixelRatio = 1.0;

    friend bool operator==(const StationBadgeLook& a, const StationBadgeLook& b) {
        return a.base.font == b.base.font && a.base.color == b.base.color &&
               a.direction == b.direction && a.textScale == b.textScale &&
               a.pixelRatio == b.pixelRatio;
    }
};

// The process-wide rasters of station badges: each look of each tone is
// drawn once (plate, outline, blurred shadow and fitted label) and every
// badge of it on the map is a copy of that image. UI thread only, but for
// rasterizeEveryTone().
class StationBadgeImageCache {
public:
    static constexpr qsizetype kMaxImages = 64;
    // Room on every side of the plate for its shadow, in logical pixels.
    static constexpr double kMarginPx = 8.0;

    StationBadgeImageCache() = delete;

    // The image of ceil((badge size + 16) x ratio) device pixels square, the
    // plate centred; a ratio that is not a finite number above 0 counts as 1.
    // When a new image is needed while more than 64 are held, the cache is
    // emptied first.
    static QImage imageFor(const StationBadgeLook& look, StationBadgeShape shape,
                           const JmaColorTone& tone);
    static qsizetype cachedCount();
    // Whether the image is held, without making it.
    static bool holds(const StationBadgeLook& look, StationBadgeShape shape,
                      const JmaColorTone& tone);

    // Images of every tone of a shape, keyed as the cache keys them, made
    // on any thread; keep() takes them in on the UI thread, so the first
    // badge of a tone on the map costs its frame no rasterising.
    using Made = QList<std::pair<QString, QImage>>;
    static Made rasterizeEveryTone(const StationBadgeLook& look, StationBadgeShape shape);
    // Holds those of the images it lacks; if that would make more than 64,
    // the cache starts over with them.
    static void keep(Made images);

private:
    static QImage rasterize(const StationBadgeLook& look, StationBadgeShape shape,
                            const JmaColorTone& tone, double ratio);
    static QString key(const StationBadgeLook& look, StationBadgeShape shape,
                       const JmaColorTone& tone, double ratio);
};

}  // namespace varnek
