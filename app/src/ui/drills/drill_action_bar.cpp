/*
 * Places the three drill buttons by hand, without a Qt layout, and paints a thin line along the
 * top edge. Each resize runs place(), which picks one or two rows from the width, sets the button
 * geometry and then cuts the texts to fit. The full text of a button is kept in its accessible
 * name, so both measuring and cutting start from there. heightForWidth makes the same row choice
 * as place(), so the two must change together.
 */
#include "ui/drills/drill_action_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "ui/drills/drill_panel_texts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kBarPadding = 12;
constexpr int kBarGap = 8;
// The side buttons' share of a one-row bar when they fit their texts.
constexpr int kSideButtonMinWidth = 96;

QPushButton* actionButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setToolTip(text);
    return button;
}

// Cuts the button's full text (kept as its accessible name) to its width.
void fitText(QPushButton& button) {
    // A button narrower than the margin gets a width of 0 to fill, not a negative one.
    QStyleOptionButton option;
    option.initFrom(&button);
    const int margin =
        button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button) * 2 + 8;
    button.setText(QFontMetrics(button.font())
                       .elidedText(button.accessibleName(), Qt::ElideRight,
                                   std::max(0, button.width() - margin)));
}

// Measures the full text, not the shown one. The shown text may already be cut, and measuring it
// would keep a side button narrow after the bar has grown again.
int naturalWidth(const QPushButton& button) {
    return QFontMetrics(button.font()).horizontalAdvance(button.accessibleName()) + 32;
}

}  // namespace

DrillActionBar::DrillActionBar(TextLanguage language, QWidget* parent)
    : QWidget(parent),
      m_trigger(actionButton(drill_texts::kTrigger.in(language).toString(),
                             QStringLiteral("trigger"), this)),
      m_next(actionButton(drill_texts::kNextReport.in(language).toString(),
                          QStringLiteral("nextReport"), this)),
      m_lift(
          actionButton(drill_texts::kLift.in(language).toString(), QStringLiteral("lift"), this)) {
    setObjectName(QStringLiteral("drillActions"));
    m_trigger->setDefault(true);
    // A disabled action keeps an opaque fill: the style lightens a see-through
    // one to a white block that hides its text.
    const auto theme = viewTheme(*this);
    QPalette look = palette();
    const QColor surface = theme->colors.surfaceContainerLow;
    const QColor ink = theme->colors.onSurface;
    constexpr int kDisabledFillPercent = 12;
    // Moves a colour channel 12 percent of the way in whole numbers: from 240 to 30 gives 240 +
    // (-210 * 12) / 100 = 215.
    auto mixed = [](int from, int to) { return from + (to - from) * kDisabledFillPercent / 100; };
    look.setColor(QPalette::Disabled, QPalette::Button,
                  QColor(mixed(surface.red(), ink.red()), mixed(surface.green(), ink.green()),
                         mixed(surface.blue(), ink.blue())));
    for (QPushButton* button : {m_next, m_lift}) {
        button->setPalette(look);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int DrillActionBar::buttonHeight() const {
    return m_trigger->sizeHint().height();
}

// With buttons 32 high, a width of 420 gives 24 + 32 = 56, and 419 gives 24 + 64 + 8 = 96.
int DrillActionBar::heightForWidth(int width) const {
    const int rows = width >= kOneRowWidth ? 1 : 2;
    return kBarPadding * 2 + rows * buttonHeight() + (rows - 1) * kBarGap;
}

QSize DrillActionBar::sizeHint() const {
    return {kOneRowWidth, heightForWidth(kOneRowWidth)};
}

QSize DrillActionBar::minimumSizeHint() const {
    return {0, heightForWidth(0)};
}

void DrillActionBar::resizeEvent(QResizeEvent*) {
    place();
}

void DrillActionBar::place() {
    const int height = buttonHeight();
    const int inner = std::max(0, width() - 2 * kBarPadding);
    const int top = kBarPadding;
    // At 420 wide, inner is 396 and the side limit is (396 - 16) / 3 = 126. std::clamp needs that
    // limit to be at least kSideButtonMinWidth, which holds from a width of 328, so kOneRowWidth
    // must not go below that.
    if (width() >= kOneRowWidth) {
        // The side buttons take what their texts need, never more than a third each.
        const int side = std::clamp(std::max(naturalWidth(*m_next), naturalWidth(*m_lift)),
                                    kSideButtonMinWidth, (inner - 2 * kBarGap) / 3);
        // The trigger takes the rest: with sides of 100 in an inner width of 396 it gets 396 - 200
        // - 16 = 180.
        const int trigger = inner - 2 * side - 2 * kBarGap;
        m_trigger->setGeometry(kBarPadding, top, trigger, height);
        m_next->setGeometry(kBarPadding + trigger + kBarGap, top, side, height);
        m_lift->setGeometry(kBarPadding + trigger + side + 2 * kBarGap, top, side, height);
    } else {
        const int half = (inner - kBarGap) / 2;
        m_trigger->setGeometry(kBarPadding, top, inner, height);
        m_next->setGeometry(kBarPadding, top + height + kBarGap, half, height);
        m_lift->setGeometry(kBarPadding + half + kBarGap, top + height + kBarGap, half, height);
    }
    // Runs after the geometry is set, because fitText reads each button's new width.
    for (QPushButton* button : {m_trigger, m_next, m_lift}) {
        fitText(*button);
    }
}

void DrillActionBar::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setPen(QPen(theme->colors.outlineVariant, 1));
    // The half pixel puts the one-pixel pen on the middle of the top pixel row, so the line stays
    // sharp.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

}  // namespace varnek
