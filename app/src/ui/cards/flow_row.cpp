/*
 * Implements a wrapping layout in which one routine, arrange, both measures and places.
 * heightForWidth runs it without moving anything and setGeometry runs it on the final rectangle,
 * so the promised height and the actual lines follow the same rules. The layout owns its items
 * until takeAt hands one over, and items that report themselves empty take no space.
 */
#include "ui/cards/flow_row.h"

#include <QWidget>

#include <algorithm>

namespace varnek::card_parts {

FlowRow::FlowRow(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow() {
    qDeleteAll(m_items);
}

void FlowRow::addItem(QLayoutItem* item) {
    m_items.append(item);
}

// Callers empty a layout by taking index 0 until they get null, so an index out of range must be
// answered, not asserted on.
QLayoutItem* FlowRow::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowRow::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// The largest single minimum is enough, because each item can have a line of its own.
QSize FlowRow::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize());
        }
    }
    return size;
}

// Describes everything on one line: widths 40 and 30 with spacing 6 ask for 76.
QSize FlowRow::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        width += (width > 0 ? m_horizontal : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowRow::arrange(const QRect& rect, bool apply) const {
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    QList<QList<Placed>> lines(1);
    int lineWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        // An item wider than the row is narrowed to it.
        const QSize size = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
        const int needed = (lines.last().isEmpty() ? 0 : m_horizontal) + size.width();
        // With width 100 and spacing 6, items of 50 and 40 use 96; a third of 20 would need 122
        // and wraps. A line's first item is always accepted, so no blank line arises.
        if (!lines.last().isEmpty() && lineWidth + needed > rect.width()) {
            lines.append(QList<Placed>());
            lineWidth = 0;
        }
        // Worked out again because a fresh line drops the leading spacing.
        lineWidth += (lines.last().isEmpty() ? 0 : m_horizontal) + size.width();
        lines.last().append({item, size});
    }
    int y = rect.y();
    for (const QList<Placed>& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        int lineHeight = 0;
        for (const Placed& placed : line) {
            lineHeight = std::max(lineHeight, placed.size.height());
        }
        int x = rect.x();
        for (const Placed& placed : line) {
            if (apply) {
                placed.item->setGeometry(
                    QRect(QPoint(x, y + (lineHeight - placed.size.height()) / 2), placed.size));
            }
            x += placed.size.width() + m_horizontal;
        }
        y += lineHeight + m_vertical;
    }
    // Removes the spacing after the last line: two lines of 16 with spacing 4 give 36, not 40.
    return y > rect.y() ? y - rect.y() - m_vertical : 0;
}

}  // namespace varnek::card_parts
