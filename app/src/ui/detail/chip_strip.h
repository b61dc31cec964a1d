#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

#include <optional>

namespace varnek {

class ChoiceChip;

// A row of single-choice chips that scrolls sideways when it is wider than the page (a page's
// presets). Like its chips it does not select itself: a click reports the chip, also the
// selected one, and the page says which one is selected.
class ChipStrip : public QScrollArea {
    Q_OBJECT
public:
    // The thin scroll bar under the chips: a strip is at least a chip and this high.
    static constexpr int kScrollBarHeight = 6;

    struct Chip {
        QString label;
        QString name;  // object name of the chip
    };

    ChipStrip(const QList<Chip>& chips, int height, QWidget* parent = nullptr);

    void setSelected(std::optional<int> index);
    ChoiceChip* chip(int index) const { return m_chips.at(index); }

Q_SIGNALS:
    void picked(int index);

private:
    QList<ChoiceChip*> m_chips;
};

}  // namespace varnek
