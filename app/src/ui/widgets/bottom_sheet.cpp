/*
 * Places a sheet at the lower edge of a window and paints its surface with the handle on top. Both
 * work on the widget passed in and keep nothing between calls.
 */
#include "ui/widgets/bottom_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

#include "ui/widgets/view_theme.h"

namespace varnek::bottom_sheet {
namespace {

constexpr int kSheetTopRadius = 28;

}  // namespace

void placeInWindow(QWidget& sheet, const QWidget& window, int maxWidth, double heightShare) {
    // The cast also picks the pixel overload; a double would call this function again without end.
    placeInWindow(sheet, window, maxWidth, static_cast<int>(window.height() * heightShare));
}

void placeInWindow(QWidget& sheet, const QWidget& window, int maxWidth, int height) {
    const QRect area = window.rect();
    const int width = std::min(area.width(), maxWidth);
    height = std::clamp(height, 0, area.height());
    // A sheet 640 px wide in a window of 1000 starts 180 px from its left. The point is made
    // global because a dialog's geometry is in screen coordinates.
    const QPoint topLeft =
        window.mapToGlobal(QPoint((area.width() - width) / 2, area.height() - height));
    sheet.setGeometry(QRect(topLeft, QSize(width, height)));
}

void paint(QWidget& sheet) {
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = viewTheme(sheet);
    // Rounded at the top only: the bottom runs into the window's lower edge.
    QPainterPath shape;
    // The shape reaches 28 px below the sheet, so its lower rounded corners fall outside and are
    // clipped.
    shape.addRoundedRect(QRectF(sheet.rect()).adjusted(0, 0, 0, kSheetTopRadius), kSheetTopRadius,
                         kSheetTopRadius);
    painter.fillPath(shape, theme->colors.surfaceContainerLow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme->colors.onSurfaceVariant);
    painter.drawRoundedRect(QRectF(sheet.width() / 2.0 - 16, 10, 32, 4), 2, 2);
}

}  // namespace varnek::bottom_sheet
