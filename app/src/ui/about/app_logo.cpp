/*
 * Renders the icon tile and its shadow into one pixmap and paints the widget from that cached
 * copy. picture works out the geometry in logical pixels, has logoShadow make the blurred tile
 * shape in device pixels, then draws the icon over it, clipped to the rounded tile. The widget
 * size, the tile position and the picture all derive from logoSide and shadowMargin, so they have
 * to change together.
 */
#include "ui/about/app_logo.h"

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcAppLogo, "varnek.ui.logo")

const QString kLogoIconResource = QStringLiteral(":/varnek/icon.svg");
constexpr qreal kShadowOpacity = 0.35;
// Drawn when the icon cannot be read, so the rail still shows a tile.
const QColor kLogoFallbackFill(0x17, 0x3F, 0x73);

// Three box blurs in a row are close to a Gaussian of the same spread; the widths follow
// the usual "boxes for Gauss" rule.
std::array<int, 3> logoBlurBoxes(qreal sigma) {
    // For a 48 pixel logo at ratio 1, sigma is 6.72: ideal is about 13.48, lower 13, upper 15 and
    // m rounds to 2, which gives the widths 13, 13 and 15. A sigma of 0 gives 1, 1 and 1, so no
    // blur.
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths must be odd so that a box has a centre pixel and (box - 1) / 2 is an exact radius.
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const qreal m = std::round((12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) /
                               (-4.0 * lower - 4.0));
    std::array<int, 3> boxes{};
    for (int i = 0; i < 3; ++i) {
        boxes[static_cast<size_t>(i)] = i < m ? lower : upper;
    }
    return boxes;
}

// One running-sum box blur of the alpha channel along rows (horizontal) or columns.
void logoBoxBlurAlpha(std::vector<float>& alpha, int width, int height, int radius,
                      bool horizontal) {
    if (radius <= 0) {
        return;
    }
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Neighbours in a row are one element apart, neighbours in a column a whole row apart.
    const int stride = horizontal ? 1 : width;
    std::vector<float> line(static_cast<size_t>(length));
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        const size_t start = horizontal ? static_cast<size_t>(l) * static_cast<size_t>(width)
                                        : static_cast<size_t>(l);
        for (int k = 0; k < length; ++k) {
            // A copy is needed because alpha is overwritten in place while the window still reads
            // the old values behind k.
            line[static_cast<size_t>(k)] = alpha[start + static_cast<size_t>(k * stride)];
        }
        // Outside the picture is transparent.
        const auto at = [&](int k) {
            return k < 0 || k >= length ? 0.0f : line[static_cast<size_t>(k)];
        };
        // The sum starts as the window around pixel 0 and then slides. With radius 1 it covers
        // -1..1, and the first step adds pixel 2 and drops pixel -1, so the cost per pixel does
        // not grow with the radius.
        float sum = 0.0f;
        for (int k = -radius; k <= radius; ++k) {
            sum += at(k);
        }
        for (int k = 0; k < length; ++k) {
            alpha[start + static_cast<size_t>(k * stride)] = sum * scale;
            sum += at(k + radius + 1) - at(k - radius);
        }
    }
}

// Expects the tile and sigma in device pixels. Draws the tile as an alpha mask, blurs it in floats
// to avoid rounding at each pass, and returns it as black with that alpha.
QImage logoShadow(const QSize& pixels, const QPainterPath& tile, qreal sigma) {
    QImage shape(pixels, QImage::Format_Alpha8);
    shape.fill(0);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(tile, QColor(0, 0, 0, 255));
    }
    const int width = pixels.width();
    const int height = pixels.height();
    std::vector<float> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Read through scan lines because QImage may pad its rows, while alpha is packed without
        // gaps.
        const uchar* row = shape.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<float>(row[x]) * static_cast<float>(kShadowOpacity);
        }
    }
    // Each width runs along rows and then columns, which together blur in both directions.
    for (const int box : logoBlurBoxes(sigma)) {
        logoBoxBlurAlpha(alpha, width, height, (box - 1) / 2, true);
        logoBoxBlurAlpha(alpha, width, height, (box - 1) / 2, false);
    }
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a =
                alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Black stays 0 whatever the alpha, so the value is already premultiplied. A fully
            // covered pixel gives 255 * 0.35 = 89.25, stored as 89.
            row[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(a)), 0, 255));
        }
    }
    return shadow;
}

// For size 48 the margin is ceil(13.44 + 3.84) = 18, so the side is 48 + 36 = 84.
int logoSide(qreal size) {
    return static_cast<int>(std::ceil(size)) + 2 * AppLogo::shadowMargin(size);
}

}  // namespace

// A negative size becomes 0, which makes an empty widget and a null picture.
AppLogo::AppLogo(qreal size, QWidget* parent) : QWidget(parent), m_size(std::max<qreal>(size, 0)) {
    setFixedSize(logoSide(m_size), logoSide(m_size));
    setAttribute(Qt::WA_TranslucentBackground);
}

int AppLogo::shadowMargin(qreal size) {
    return static_cast<int>(std::ceil(size * 0.28 + size * 0.08));
}

QRectF AppLogo::tileRect() const {
    const qreal inset = (width() - m_size) / 2.0;
    return {inset, inset, m_size, m_size};
}

QPixmap AppLogo::picture(qreal size, qreal devicePixelRatio) {
    const int side = logoSide(size);
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(side * ratio)),
                       static_cast<int>(std::ceil(side * ratio)));
    if (pixels.isEmpty()) {
        return {};
    }
    const qreal inset = (side - size) / 2.0;
    const QRectF tile(inset, inset, size, size);
    const qreal radius = size * 0.24;
    QPainterPath rounded;
    rounded.addRoundedRect(tile, radius, radius);

    QTransform toPixels = QTransform::fromScale(ratio, ratio);
    // The offset is applied in logical units before the mapping. Sigma is half the blur length and
    // is scaled by the ratio, because the blur works on device pixels.
    const QImage shadow = logoShadow(pixels, toPixels.map(rounded.translated(0, size * 0.08)),
                                     size * 0.28 / 2.0 * ratio);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Drawn before the transform and the clip are set: the shadow is already in device pixels, and
    // the clip would cut off all of it outside the tile.
    painter.drawImage(0, 0, shadow);
    painter.setTransform(toPixels);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(rounded);
    QSvgRenderer icon(kLogoIconResource);
    if (icon.isValid()) {
        icon.render(&painter, tile);
    } else {
        qCWarning(lcAppLogo) << "app logo failed:" << kLogoIconResource << "is not a readable SVG";
        painter.fillPath(rounded, kLogoFallbackFill);
    }
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    // Makes the pixmap draw at its logical size; at ratio 2, 168 pixels cover 84.
    result.setDevicePixelRatio(ratio);
    return result;
}

void AppLogo::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The tile size is fixed at construction, so only a new pixel ratio, such as on another
    // screen, calls for a new picture.
    if (m_cached.isNull() || m_cached.devicePixelRatio() != ratio) {
        m_cached = picture(m_size, ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cached);
}

}  // namespace varnek
