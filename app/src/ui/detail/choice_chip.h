#pragma once

#include <QColor>
#include <optional>

#include "ui/widgets/pressable.h"

namespace varnek {

// A chip of a single- or multi-choice row on a detail page. It does not select itself: a click
// only reports, and the page says which chips are selected, so tapping the chosen chip again
// still reaches the page. An optional dot in front shows a colour the chip stands for.
class ChoiceChip : public Pressable {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setDot(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    std::optional<QColor> m_dot;
};

}  // namespace varnek
