/*
 * Makes a single child cover its whole host: a box layout without margins or spacing, in which
 * adding the child also reparents it, so release() leaves no second owner.
 */
#include "ui/widgets/sole_child.h"

#include <QVBoxLayout>
#include <QWidget>

namespace varnek {

void setSoleChild(QWidget& host, std::unique_ptr<QWidget> child) {
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child.release());
}

}  // namespace varnek
