/*
 * Hands the given child to setSoleChild, so the wrapper shows nothing else.
 */
#include "services/home_widget_sync.h"

#include "ui/sole_child.h"

namespace varnek {

HomeWidgetSync::HomeWidgetSync(std::unique_ptr<QWidget> child, QWidget* parent) : QWidget(parent) {
    setSoleChild(*this, std::move(child));
}

}  // namespace varnek
