/*
 * Paints the epicentre symbol from a picture loaded on first use, or from a drawn disc and glyph
 * if that picture is null.
 */
#include "map/layers/epicentre_icon.h"

#include <QImage>
#include <QPainter>

#include "config/asset_paths.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"

namespace varnek {
namespace {

constexpr double kFallbackAlertPx = 18.0;
constexpr double kFallbackDiscOpacity = 0.8;

// Read once; null when it cannot be read.
const QImage& shippedIcon() {
    // The static also keeps a failed load: the fallback is then used until the program ends,
    // without another read.
    static const QImage icon(asset_paths::assetPath(QStringLiteral("img/Source-Copy.png")));
    return icon;
}

}  // namespace

void paintEpicentreIcon(QPainter& painter, const QRectF& box) {
    const QImage& icon = shippedIcon();
    // Hints, pen and brush are changed below; the caller gets its painter back as it was.
    painter.save();
    if (!icon.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, icon);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::black, kFallbackDiscOpacity));
        painter.drawEllipse(box);
        material_icons::paint(painter, box, u"gps_fixed", kFallbackAlertPx, Qt::white);
    }
    painter.restore();
}

}  // namespace varnek
