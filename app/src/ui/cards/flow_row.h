#pragma once

#include <QLayout>
#include <QList>

namespace varnek::card_parts {

// Lays items out left to right, each centred on its line, and starts a new
// line when the next item would not fit: a header or legend that stays whole
// in any language at a fixed card width.
class FlowRow : public QLayout {
public:
    FlowRow(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (only measures when apply is false); the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_horizontal;
    int m_vertical;
};

}  // namespace varnek::card_parts
