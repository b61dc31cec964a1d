/*
 * Produces the finished picture of a city label, shadows beneath text, and keeps it in a
 * process-wide table under one mutex. imageFor builds a key from everything that changes the look,
 * returns a stored image if there is one, and otherwise rasterises without the lock and stores the
 * result. Layout is in logical pixels and images are in device pixels; the ratio converts between
 * them.
 */
#include "map/layers/cities/city_label_image.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "map/kit/render/same_pixels.h"
#include "map/layers/cities/city_layers.h"
#include "map/layers/shadow_blur.h"

namespace varnek {
namespace {

const QColor kCityShadowColor = QColor::fromRgba(0xCC000000);
// Sigma and offset are in logical pixels and are multiplied by the ratio where used, so the shadow
// keeps its proportions on dense screens.
const double kCityShadowSigma = shadow_blur::sigmaForRadius(2.6);
constexpr double kCityShadowOffset = 0.9;

// One table for every thread: the workers that place labels take turns, and
// a table of each would rasterise a label, text and blurred shadows, again on
// each of them while the map moves.
struct CityLabelImages {
    std::mutex mutex;
    QHash<QString, QImage> images;
};

CityLabelImages& cityLabelImages() {
    static CityLabelImages images;
    return images;
}

int cityImageEdge(double logical, double ratio) {
    // Text 40 wide at ratio 2 gives (40 + 8) * 2 = 96 device pixels. Clamping happens on the
    // double, so a huge value never reaches the cast to int.
    const double device = std::ceil((logical + 2 * CityLabelImageCache::kPaddingPx) * ratio);
    return static_cast<int>(std::clamp(device, 1.0, double(CityLabelImageCache::kMaxEdgePx)));
}

void drawCityText(QImage& image, const QString& name, const TextStyle& style, const QColor& color,
                  double ratio) {
    QImage pixels = samePixels(image);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Fixed because Qt mirrors left alignment under a right-to-left layout, which would move the
    // text away from its padding corner.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.scale(ratio, ratio);
    painter.setFont(style.font);
    painter.setPen(color);
    const double padding = CityLabelImageCache::kPaddingPx;
    // The rectangle only anchors the text at the padding. It is as large as the whole image and so
    // reaches past its far edges, and TextDontClip keeps a slightly larger text from being cut.
    painter.drawText(QRectF(padding, padding, image.width() / ratio, image.height() / ratio),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, name);
}

// The text's shape blurred into a black shadow image of the same size.
QImage cityShadowOf(const QString& name, const TextStyle& style, QSize size, double ratio) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    drawCityText(mask, name, style, Qt::white, ratio);
    return shadow_blur::blackShadowOf(mask, kCityShadowSigma * ratio,
                                      static_cast<double>(kCityShadowColor.alphaF()));
}

QImage rasteriseCityLabel(const QString& name, int tier, double ratio) {
    const TextStyle& style = CityLayers::styleFor(tier);
    const QSizeF text = CityLayers::measureText(name, tier);
    const QSize size(cityImageEdge(text.width(), ratio), cityImageEdge(text.height(), ratio));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage shadow = cityShadowOf(name, style, size, ratio);
    {
        QImage pixels = samePixels(image);
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The same shadow is drawn twice, towards the lower right and the upper left: at ratio 2
        // by +1.8 and -1.8 device pixels. The text comes last, so it lies on top of both.
        for (const double sign : {1.0, -1.0}) {
            const double offset = sign * kCityShadowOffset * ratio;
            painter.drawImage(QPointF(offset, offset), shadow);
        }
    }
    drawCityText(image, name, style, style.color, ratio);
    return image;
}

}  // namespace

QImage CityLabelImageCache::imageFor(const QString& name, int tier, double pixelRatio) {
    const double ratio = usableRatio(pixelRatio);
    const TextStyle& style = CityLayers::styleFor(tier);
    // The name goes in last: each arg call replaces markers in the text so far, so a name that
    // itself contains "%1" stays as it is. The tier is part of the key, so tiers 1 and 2 are
    // stored separately although they share a style.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(tier)
                            .arg(style.color.rgba())
                            .arg(style.font.families().value(0))
                            .arg(ratio)
                            .arg(name);
    CityLabelImages& cache = cityLabelImages();
    {
        const std::lock_guard lock(cache.mutex);
        if (const auto found = cache.images.constFind(key); found != cache.images.constEnd()) {
            return *found;
        }
    }
    // Rasterised outside the lock: two threads may both make a new label, one keeps it.
    QImage image = rasteriseCityLabel(name, tier, ratio);
    const std::lock_guard lock(cache.mutex);
    // Another thread may have stored this label meanwhile; its image is returned and the one just
    // made is dropped.
    if (const auto found = cache.images.constFind(key); found != cache.images.constEnd()) {
        return *found;
    }
    // Tested before inserting, so the table can reach 4,097 images before it is emptied. Images
    // already handed out stay valid, as QImage shares its pixels by reference count.
    if (cache.images.size() > kMaxImages) {
        cache.images.clear();
    }
    cache.images.insert(key, image);
    return image;
}

double CityLabelImageCache::usableRatio(double pixelRatio) {
    return std::isfinite(pixelRatio) && pixelRatio > 0.0 ? pixelRatio : 1.0;
}

qsizetype CityLabelImageCache::cachedCount() {
    CityLabelImages& cache = cityLabelImages();
    const std::lock_guard lock(cache.mutex);
    return cache.images.size();
}

}  // namespace varnek
