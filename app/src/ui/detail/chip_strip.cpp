#include "ui/detail/chip_strip.h"

#include <QHBoxLayout>

#include "ui/detail/choice_chip.h"

namespace varnek {

ChipStrip::ChipStrip(const QList<Chip>& chips, int height, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(8);
    for (int i = 0; i < chips.size(); ++i) {
        auto* chip = new ChoiceChip(chips[i].label, row);
        chip->setObjectName(chips[i].name);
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
        m_chips[i]->setSelected(index == i);
    }
}

}  // namespace varnek
