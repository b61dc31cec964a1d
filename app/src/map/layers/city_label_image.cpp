/*
 * Renders a city name over its soft shadow into a transparent image and keeps the image for the
 * next request. On a cache miss the name is drawn into a mask, the mask's alpha is blurred into a
 * black shadow, the shadow is laid down twice at opposite offsets and the text goes on top. The
 * cache is one static hash without a lock, so calls that reach it must not run at the same time.
 */
#include "map/layers/city_label_image.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "map/layers/city_layers.h"

namespace varnek {
namespace {

// Only the alpha is used: 0xCC is 204 of 255, or 0.8. The black itself is written by cityShadowOf.
const QColor kCityShadowColor = QColor::fromRgba(0xCC000000);
// The blur radius 2.6 of the shadows as a Gaussian's sigma (radius / sqrt(3) + 0.5).
constexpr double kCityShadowSigma = 2.6 * 0.57735 + 0.5;
// In logical pixels; at a ratio of 2 the shadow moves by 1.8 device pixels.
constexpr double kCityShadowOffset = 0.9;

QHash<QString, QImage>& cityLabelImages() {
    static QHash<QString, QImage> images;
    return images;
}

// Pads both sides, converts to device pixels and rounds up. The lower limit keeps the image from
// having a zero edge; the upper one bounds its memory, and a longer name is cut off at the image's
// edge.
int cityImageEdge(double logical, double ratio) {
    const double device = std::ceil((logical + 2 * CityLabelImageCache::kPaddingPx) * ratio);
    return static_cast<int>(std::clamp(device, 1.0, double(CityLabelImageCache::kMaxEdgePx)));
}

std::vector<double> cityShadowKernel(double sigma) {
    // Three sigmas to each side hold nearly all of the curve. At ratio 1 sigma is about 2.001, so
    // half is 7 and the kernel has 15 weights.
    const int half = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<double> kernel(2 * half + 1);
    double sum = 0.0;
    for (int i = -half; i <= half; ++i) {
        const double weight = std::exp(-(i * i) / (2.0 * sigma * sigma));
        kernel[i + half] = weight;
        sum += weight;
    }
    // Scaled to a sum of 1, so that the blur keeps the strength of an evenly covered area.
    for (double& weight : kernel) {
        weight /= sum;
    }
    return kernel;
}

// A separable Gaussian over an alpha plane of width x height, in place.
void blurCityShadow(std::vector<double>& alpha, int width, int height, double sigma) {
    const std::vector<double> kernel = cityShadowKernel(sigma);
    const int half = static_cast<int>(kernel.size() / 2);
    // The second pass needs the finished rows of the first, and neither may read values it has
    // already overwritten, hence a plane of its own.
    std::vector<double> pass(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            // The window is cut at the image's edge: samples outside count as transparent, and
            // their weight is not given to the others.
            for (int k = std::max(-half, -x); k <= std::min(half, width - 1 - x); ++k) {
                sum += kernel[k + half] * alpha[size_t(y) * width + x + k];
            }
            pass[size_t(y) * width + x] = sum;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int k = std::max(-half, -y); k <= std::min(half, height - 1 - y); ++k) {
                sum += kernel[k + half] * pass[size_t(y + k) * width + x];
            }
            alpha[size_t(y) * width + x] = sum;
        }
    }
}

void drawCityText(QImage& image, const QString& name, const TextStyle& style, const QColor& color,
                  double ratio) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // With a fixed direction AlignLeft means the left edge for every name; Qt mirrors it in a
    // right-to-left layout.
    painter.setLayoutDirection(Qt::LeftToRight);
    // From here on font size, padding and rectangle are in logical pixels, hence the image's edges
    // divided by the ratio below.
    painter.scale(ratio, ratio);
    painter.setFont(style.font);
    painter.setPen(color);
    const double padding = CityLabelImageCache::kPaddingPx;
    painter.drawText(QRectF(padding, padding, image.width() / ratio, image.height() / ratio),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, name);
}

// The text's shape blurred into a black shadow image of the same size.
QImage cityShadowOf(const QString& name, const TextStyle& style, QSize size, double ratio) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    // Opaque white makes the mask's alpha the bare coverage of the glyphs; the style's own colour
    // would mix its transparency into the shadow.
    drawCityText(mask, name, style, Qt::white, ratio);
    std::vector<double> alpha(size_t(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            alpha[size_t(y) * size.width() + x] = qAlpha(line[x]) / 255.0;
        }
    }
    // The plane is in device pixels, so sigma grows with the ratio to keep the blur equally wide
    // on screen.
    blurCityShadow(alpha, size.width(), size.height(), kCityShadowSigma * ratio);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    const double shadowAlpha = kCityShadowColor.alphaF();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // A blurred coverage of 0.5 times the shadow's 0.8 is 0.4, stored as alpha 102.
            const int a = static_cast<int>(std::lround(
                std::clamp(alpha[size_t(y) * size.width() + x] * shadowAlpha, 0.0, 1.0) * 255.0));
            line[x] = qRgba(0, 0, 0, a);  // black: premultiplied it is the same
        }
    }
    return shadow;
}

QImage rasteriseCityLabel(const QString& name, int tier, double ratio) {
    const TextStyle& style = CityLayers::styleFor(tier);
    const QSizeF text = CityLayers::measureText(name, tier);
    const QSize size(cityImageEdge(text.width(), ratio), cityImageEdge(text.height(), ratio));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage shadow = cityShadowOf(name, style, size, ratio);
    {
        // This painter must end before drawCityText opens its own, since an image takes one active
        // painter at a time; hence the inner block.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // One copy to the lower right and one to the upper left, so that the text is set off on
        // both sides.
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
    // Colour and first font family are part of the key, so a change of style never returns an
    // image drawn in the old one. The name is filled in last: a percent sign in it cannot be taken
    // for a place marker.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(tier)
                            .arg(style.color.rgba())
                            .arg(style.font.families().value(0))
                            .arg(ratio)
                            .arg(name);
    QHash<QString, QImage>& images = cityLabelImages();
    if (const auto found = images.constFind(key); found != images.constEnd()) {
        return *found;
    }
    QImage image = rasteriseCityLabel(name, tier, ratio);
    // Empties the whole cache instead of choosing entries to drop. The test comes before the
    // insert, so the hash can hold kMaxImages + 1 images. Copies already handed out stay valid,
    // because QImage shares its data by reference count.
    if (images.size() > kMaxImages) {
        images.clear();
    }
    images.insert(key, image);
    return image;
}

// Zero, negative, infinite and NaN ratios become 1, so that image sizes and sigma are never
// computed from them.
double CityLabelImageCache::usableRatio(double pixelRatio) {
    return std::isfinite(pixelRatio) && pixelRatio > 0.0 ? pixelRatio : 1.0;
}

qsizetype CityLabelImageCache::cachedCount() {
    return cityLabelImages().size();
}

}  // namespace varnek
