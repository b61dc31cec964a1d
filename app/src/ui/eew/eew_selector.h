#pragma once

#include <QList>
#include <QScrollArea>

#include <functional>

#include "ui/eew/eew_view_content.h"

class QHBoxLayout;

namespace varnek {

// One chip of the selector: the event's intensity badge and status word over
// its place. It takes keyboard focus; Enter or Space picks it, as a click does.
class EewChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 170;

    explicit EewChip(QWidget* parent = nullptr);

    void setContent(EewChipContent content, bool selected);
    const EewChipContent& content() const { return m_content; }
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void picked();
    // Left (-1) or Right (+1) asks for the neighbouring chip.
    void stepFocus(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    EewChipContent m_content;
    bool m_selected = false;
};

// The row of chips, one per event in list order, scrolling sideways when they
// do not fit. Chips are kept across updates so that keyboard focus stays put
// while the list is handed over again.
class EewSelector : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 78;
    using PickAction = std::function<void(qsizetype index)>;

    explicit EewSelector(PickAction pick, QWidget* parent = nullptr);

    void setChips(const QList<EewChipContent>& chips, qsizetype selected);
    QList<EewChip*> chips() const { return m_chips; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void focusChip(qsizetype index);

    PickAction m_pick;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QList<EewChip*> m_chips;
};

}  // namespace varnek
