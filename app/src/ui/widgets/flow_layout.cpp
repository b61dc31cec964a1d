/*
 * Arranges items in rows through one routine, place, which serves both measuring and moving.
 * heightForWidth runs it without touching the items and setGeometry runs it for real, so the
 * height reported and the rows laid out follow the same breaks. Items that report themselves
 * empty, such as hidden widgets, take neither room nor spacing. The layout owns the items in
 * m_items until takeAt hands one out.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace varnek {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // QLayout leaves its items to the subclass, and takeAt answers null once the list is empty,
    // which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
    // The rectangle's height may be zero because rows break on width alone.
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            // The widest single item sets the minimum width, since the others can wrap below it.
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        // The hint is that of a single row, with spacing only between items.
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int top = area.top();
    qsizetype rowStart = 0;
    while (rowStart < m_items.size()) {
        // Fill one row, then centre its items on the row's height.
        int x = area.left();
        int rowHeight = 0;
        qsizetype rowEnd = rowStart;
        for (; rowEnd < m_items.size(); ++rowEnd) {
            const QLayoutItem* item = m_items.at(rowEnd);
            if (item->isEmpty()) {
                continue;
            }
            const int itemWidth = std::min(item->sizeHint().width(), area.width());
            // x already includes the gap after the previous item, and right() is left + width - 1,
            // hence the + 1. In an area 100 wide from 0 with spacing 10, two items of 45 fit (55 +
            // 45 = 100), but 45 and 46 do not. The first test keeps a row from breaking before its
            // first item, so the outer loop moves on.
            if (x > area.left() && x + itemWidth > area.right() + 1) {
                break;
            }
            x += itemWidth + m_horizontalSpacing;
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        if (apply) {
            x = area.left();
            for (qsizetype i = rowStart; i < rowEnd; ++i) {
                QLayoutItem* item = m_items.at(i);
                if (item->isEmpty()) {
                    continue;
                }
                const QSize hint(std::min(item->sizeHint().width(), area.width()),
                                 item->sizeHint().height());
                item->setGeometry(QRect(QPoint(x, top + (rowHeight - hint.height()) / 2), hint));
                x += hint.width() + m_horizontalSpacing;
            }
        }
        top += rowHeight;
        rowStart = rowEnd;
        if (rowStart < m_items.size()) {
            top += m_verticalSpacing;
        }
    }
    const QMargins margins = contentsMargins();
    return top - area.top() + margins.top() + margins.bottom();
}

}  // namespace varnek
