/*
 * Helpers for views that rebuild or measure their layouts by hand.
 */
#include "ui/widgets/layout_items.h"

#include <QLayout>
#include <QWidget>

namespace varnek {

void discardItems(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // The inner layout's widgets are children of the parent widget, not of that layout, so
            // they must be discarded before the layout goes. An inner layout is its own item, so
            // the delete below frees it.
            discardItems(*inner);
        }
        delete item;
    }
}

void showItems(QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i) {
        if (QWidget* widget = layout.itemAt(i)->widget()) {
            widget->show();
        }
    }
}

int heightAtWidth(const QWidget& widget, int width) {
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

}  // namespace varnek
