/*
 * Renders one SVG resource into a separate pixmap for each listed size and gathers them in one
 * icon, so those sizes are drawn from the vector, not scaled from a bitmap.
 */
#include "host_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "host_log.h"

namespace varnek::host_icon {
namespace {

const QString kIconResource = QStringLiteral(":/varnek/icon.svg");
constexpr int kSizes[] = {16, 20, 24, 32, 48, 64, 256};

}  // namespace

QIcon appIcon() {
    QSvgRenderer renderer(kIconResource);
    if (!renderer.isValid()) {
        qCWarning(lcHost) << "app icon failed:" << kIconResource << "is not a readable SVG";
        return {};
    }
    QIcon icon;
    for (const int size : kSizes) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined and would show wherever the SVG paints nothing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace varnek::host_icon
