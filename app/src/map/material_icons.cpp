/*
 * Loads the icon font on first use and draws its glyphs from their names, relying on the font's
 * ligatures to turn a word such as "home" into one symbol.
 */
#include "map/material_icons.h"

#include "core/asset_paths.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPainter>
#include <QStringList>

namespace varnek::material_icons {
namespace {

Q_LOGGING_CATEGORY(lcIcons, "varnek.map.icons")

const QString& family() {
    static const QString loaded = [] {
        const QString path =
            asset_paths::assetPath(QStringLiteral("fonts/MaterialIcons-Regular.ttf"));
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families =
            id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qCWarning(lcIcons) << "icon font failed:" << path;
            // The empty name is kept like a good one, so a failed load is warned about once and
            // not retried.
            return QString();
        }
        return families.first();
    }();
    return loaded;
}

}  // namespace

QFont font(double pixelSize) {
    QFont font(family());
    // Qt wants a pixel size above zero: 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

bool available() {
    return !family().isEmpty();
}

void paint(QPainter& painter, const QRectF& box, const QString& name, double pixelSize,
           const QColor& color) {
    // The caller's font and pen come back at restore().
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, name);
    painter.restore();
}

}  // namespace varnek::material_icons
