/*
 * Paints the selector's chips and turns mouse and keyboard input on them into picks. setChips
 * matches the number of chip widgets to the list and refreshes their content. A chip emits picked
 * or stepFocus; the selector answers the first by calling m_pick with the chip's index and the
 * second by moving focus to the neighbour. Picking does not mark a chip here: the highlight
 * changes when the owner calls setChips again with the new selection.
 */
#include "ui/eew/eew_selector.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "theme/app_theme.h"
#include "ui/eew/eew_style.h"
#include "ui/text_layout/elided_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kChipHeight = 70;
constexpr int kChipGap = 8;
constexpr double kChipPad = 10;
constexpr double kBadgeHeight = 20;
constexpr double kBadgeMinWidth = 26;
constexpr double kLineGap = 6;
constexpr int kPlaceLines = 2;

}  // namespace

EewChip::EewChip(QWidget* parent) : QWidget(parent) {
    // The fixed size is what the row's width and the text widths in paintEvent build on.
    setFixedSize(kWidth, kChipHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void EewChip::setContent(EewChipContent content, bool selected) {
    m_content = std::move(content);
    m_selected = selected;
    setAccessibleName(m_content.accessibleName());
    update();
}

void EewChip::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    const ColorScheme& colors = theme->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor border = m_selected ? colors.primary : colors.outlineVariant;
    border.setAlphaF(m_selected ? 0.9 : 0.3);
    const double borderWidth = m_selected ? 1.5 : 1.0;
    // A pen is drawn centred on its path, so the box is inset by half the border: 0.75 for the
    // selected width of 1.5. Without it the outer half would be clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(m_selected ? colors.surfaceContainerHighest : colors.surfaceContainer);
    painter.drawRoundedRect(box, eew_style::kBoxRadius, eew_style::kBoxRadius);
    // The focus ring is drawn over the border, so focus and selection can show on the same chip or
    // on different ones.
    if (hasFocus()) {
        painter.setPen(QPen(colors.onSurface, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), eew_style::kBoxRadius,
                                eew_style::kBoxRadius);
    }

    // First line: the intensity badge, then the status word.
    const QFont badgeFont = eew_style::font(*theme, 13, QFont::ExtraBold);
    // Text 10 wide needs 22 and gets the minimum of 26; text 30 wide gets 42.
    const double badgeWidth =
        qMax(kBadgeMinWidth, QFontMetricsF(badgeFont).horizontalAdvance(m_content.badge.text) + 12);
    const QRectF badge(kChipPad, kChipPad, badgeWidth, kBadgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_content.badge.fill);
    painter.drawRoundedRect(badge, eew_style::kBadgeRadius, eew_style::kBadgeRadius);
    painter.setFont(badgeFont);
    painter.setPen(m_content.badge.ink);
    painter.drawText(badge, Qt::AlignCenter, m_content.badge.text);
    if (!m_content.status.isEmpty()) {
        painter.setFont(eew_style::font(*theme, 12, QFont::Normal));
        painter.setPen(colors.onSurfaceVariant);
        const double left = badge.right() + 6;
        // With the narrowest badge the status starts at 10 + 26 + 6 = 42 and has 170 - 10 - 42 =
        // 118 left.
        painter.drawText(QRectF(left, badge.top(), width() - kChipPad - left, kBadgeHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, m_content.status);
    }

    // Second line: the place, at most two lines, cut with an ellipsis.
    const QFont placeFont = eew_style::font(*theme, 12, QFont::DemiBold);
    const double textWidth = width() - 2 * kChipPad;
    const QFontMetricsF placeMetrics(placeFont);
    // The place starts at 10 + 20 + 6 = 36, which leaves 34 of the chip's 70 for its two lines.
    double y = badge.bottom() + kLineGap;
    painter.setFont(placeFont);
    painter.setPen(Qt::white);
    for (const QString& line : elidedLines(m_content.place, placeFont, textWidth, kPlaceLines)) {
        painter.drawText(QRectF(kChipPad, y, textWidth, placeMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += placeMetrics.height();
    }
}

void EewChip::mouseReleaseEvent(QMouseEvent* event) {
    // The pick happens on release and inside the chip, so dragging off before letting go cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT picked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void EewChip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Q_EMIT picked();
            return;
        // The arrows are consumed here; passed on, they would reach the scroll area and scroll it
        // as well.
        case Qt::Key_Left:
            Q_EMIT stepFocus(-1);
            return;
        case Qt::Key_Right:
            Q_EMIT stepFocus(+1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void EewChip::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is part of paintEvent, so gaining or losing focus needs a repaint.
    update();
}

void EewChip::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

EewSelector::EewSelector(PickAction pick, QWidget* parent)
    : QScrollArea(parent),
      m_pick(std::move(pick)),
      m_row(new QWidget),
      m_layout(new QHBoxLayout(m_row)) {
    setFixedHeight(kHeight);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is exactly as high as the chips: no bar takes space from them; the
    // wheel and the keyboard scroll it instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    // The margins centre the chips: (78 - 70) / 2 = 4 above and below.
    m_layout->setContentsMargins(0, (kHeight - kChipHeight) / 2, 0, (kHeight - kChipHeight) / 2);
    m_layout->setSpacing(kChipGap);
    // The scroll area does not resize the row, so the layout has to hold it at the size its chips
    // need.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_row);
    // The panel's surface shows through the row (setWidget turns filling on).
    viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
}

// Chips are added and removed at the end only. A pick that leads back here with a list of the same
// length deletes no widget, so the chip that sent the signal survives it.
void EewSelector::setChips(const QList<EewChipContent>& chips, qsizetype selected) {
    while (m_chips.size() > chips.size()) {
        delete m_chips.takeLast();
    }
    while (m_chips.size() < chips.size()) {
        auto* chip = new EewChip(m_row);
        // Captured by value, the index stays right for the chip's lifetime because chips before it
        // are never removed or reordered.
        const qsizetype index = m_chips.size();
        connect(chip, &EewChip::picked, this, [this, index] { m_pick(index); });
        connect(chip, &EewChip::stepFocus, this,
                [this, index](int direction) { focusChip(index + direction); });
        m_layout->addWidget(chip);
        m_chips.append(chip);
    }
    for (qsizetype i = 0; i < chips.size(); ++i) {
        m_chips[i]->setContent(chips[i], i == selected);
    }
    // The row must have its new size before scrolling to the selected chip. Three chips need 3 *
    // 170 + 2 * 8 = 526.
    m_row->adjustSize();
    if (selected >= 0 && selected < m_chips.size()) {
        ensureWidgetVisible(m_chips[selected], 0, 0);
    }
}

void EewSelector::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // A sideways delta wins; otherwise the vertical wheel scrolls the row sideways.
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    // An ordinary wheel notch is 120, so it moves 120 * 170 / 240 = 85, half a chip. The bar
    // clamps the value at both ends.
    bar->setValue(bar->value() - steps * EewChip::kWidth / 240);
    event->accept();
}

void EewSelector::focusChip(qsizetype index) {
    // Left on the first chip and Right on the last do nothing; focus does not wrap round.
    if (index < 0 || index >= m_chips.size()) {
        return;
    }
    m_chips[index]->setFocus(Qt::OtherFocusReason);
    ensureWidgetVisible(m_chips[index], 0, 0);
}

}  // namespace varnek
