/*
 * Builds one chip per list entry in a row inside a scroll area and links clicks to the page by
 * index. The position in the constructor's list, in m_chips and in picked is the same number, so
 * the page can pass a picked index straight to setSelected. The chips are fixed at construction.
 */
#include "ui/detail/chip_strip.h"

#include <QHBoxLayout>
#include <QScrollBar>

#include "theme/app_theme.h"
#include "ui/detail/choice_chip.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

ChipStrip::ChipStrip(const QList<Chip>& chips, int height, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the row grow to the viewport when the chips are narrower; the stretch at its end then
    // takes the surplus and keeps them at the left.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // A thin bar under the chips, so the strip keeps its height for them.
    const ColorScheme& colors = viewTheme(*this)->colors;
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal{height:%1px;background:transparent;margin:0;}"
                       "QScrollBar::handle:horizontal{background:%2;border-radius:%3px;"
                       "min-width:32px;}"
                       "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal"
                       "{width:0;height:0;}"
                       "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal"
                       "{background:none;}")
            .arg(kScrollBarHeight)
            .arg(colors.outlineVariant.name())
            .arg(kScrollBarHeight / 2));
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(8);
    for (int i = 0; i < chips.size(); ++i) {
        auto* chip = new ChoiceChip(chips[i].label, row);
        chip->setObjectName(chips[i].name);
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(chip, &ChoiceChip::clicked, this, [this, i] { Q_EMIT picked(i); });
        line->addWidget(chip);
        m_chips.append(chip);
    }
    line->addStretch(1);
    setWidget(row);
    setFixedHeight(height);
}

void ChipStrip::setSelected(std::optional<int> index) {
    for (int i = 0; i < m_chips.size(); ++i) {
        // An empty optional equals no int, so nullopt clears the whole strip; index 1 of three
        // chips gives false, true, false.
        m_chips[i]->setSelected(index == i);
    }
}

}  // namespace varnek
