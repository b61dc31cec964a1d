/*
 * Draws a check box as a title with a switch at the right edge, leaving the checked state,
 * keyboard and signals to QCheckBox. The font set in the constructor is the one that sizeHint
 * measures and paintEvent draws with, and the subtitle's font is derived from it. Setting a
 * subtitle changes both the height hint and the painted layout, so the arithmetic in those two
 * methods has to stay in step.
 */
#include "ui/settings/controls/switch_row.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

SwitchRow::SwitchRow(const QString& title, QWidget* parent) : QCheckBox(title, parent) {
    setAccessibleName(title);
    QFont titleFont = withAppFont(font());
    titleFont.setPixelSize(kTitlePx);
    setFont(titleFont);
    setCursor(Qt::PointingHandCursor);
    // The row takes spare width but is held to the height of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SwitchRow::setSubtitle(const QString& subtitle) {
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    // The height hint depends on whether there is a subtitle, so the layout has to ask again;
    // update() then repaints the text even when the size stays the same.
    updateGeometry();
    update();
}

QFont SwitchRow::subtitleFont() const {
    QFont small = font();
    small.setPixelSize(kSubtitlePx);
    return small;
}

QSize SwitchRow::sizeHint() const {
    const QFontMetrics metrics(font());
    // The dense row is at least 28 pixels high, the 20 of the track and 8 of air; a taller font
    // raises it. With a subtitle both text lines plus 18 pixels count instead, if that is more.
    int height = std::max(kTrackHeight + 8, metrics.height() + 8);
    if (!m_subtitle.isEmpty()) {
        height = std::max(height, metrics.height() + QFontMetrics(subtitleFont()).height() + 18);
    }
    return {metrics.horizontalAdvance(text()) + kTitleGap + kTrackWidth, height};
}

QSize SwitchRow::minimumSizeHint() const {
    // The width may shrink to 88 pixels, which leaves 40 for the title; paintEvent elides whatever
    // does not fit.
    return {kTrackWidth + kTitleGap + 40, sizeHint().height()};
}

// The whole row is the control, as a tap on a settings row toggles it.
bool SwitchRow::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void SwitchRow::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track(width() - kTrackWidth, (height() - kTrackHeight) / 2, kTrackWidth,
                      kTrackHeight);
    const QRect titleBox(0, 0, track.left() - kTitleGap, height());
    painter.setFont(font());
    painter.setPen(isEnabled() ? colors.onSurface : withOpacity(colors.onSurface, 0.38));
    if (m_subtitle.isEmpty()) {
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, titleBox.width()));
    } else {
        const QFontMetrics small(subtitleFont());
        // Title, a gap of 2 pixels and subtitle are centred as one block.
        const int top = (height() - fontMetrics().height() - 2 - small.height()) / 2;
        const QRect titleLine(0, top, titleBox.width(), fontMetrics().height());
        painter.drawText(titleLine, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, titleBox.width()));
        painter.setFont(subtitleFont());
        painter.setPen(isEnabled() ? colors.onSurfaceVariant
                                   : withOpacity(colors.onSurfaceVariant, 0.38));
        // QRect::bottom() is the last row inside the rectangle, so adding 3 leaves the 2 free rows
        // counted in top.
        painter.drawText(QRect(0, titleLine.bottom() + 3, titleBox.width(), small.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         small.elidedText(m_subtitle, Qt::ElideRight, titleBox.width()));
    }

    const bool on = isChecked();
    QPainterPath trackPath;
    // The half pixel inset puts the one pixel outline on pixel centres, where it stays sharp and
    // inside the track.
    trackPath.addRoundedRect(QRectF(track).adjusted(0.5, 0.5, -0.5, -0.5), kTrackHeight / 2.0,
                             kTrackHeight / 2.0);
    painter.setPen(on ? Qt::NoPen : QPen(colors.outline, 1.0));
    painter.setBrush(on ? colors.primary : colors.surfaceContainerHighest);
    painter.drawPath(trackPath);
    // The knob is 14 pixels wide when on and 10 when off. With a track from x = 100 to 135 it
    // starts at 135 - 2 - 14 = 119 when on and at 105 when off.
    const double knob = on ? kTrackHeight - 6.0 : kTrackHeight - 10.0;
    const double knobX = on ? track.right() - 2.0 - knob : track.left() + 5.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? colors.onPrimary : colors.outline);
    painter.drawEllipse(QRectF(knobX, track.center().y() + 0.5 - knob / 2.0, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(track).adjusted(-2.5, -2.5, 2.5, 2.5),
                                kTrackHeight / 2.0 + 2, kTrackHeight / 2.0 + 2);
    }
}

}  // namespace varnek
