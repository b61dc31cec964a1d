/*
 * Keeps pages in a stacked layout where the last widget is the visible one and index 0 is the
 * first route. The stack owns the pages it is given.
 */
#include "ui/layout/page_stack.h"

#include <QStackedLayout>

namespace varnek {

PageStack::PageStack(std::unique_ptr<QWidget> firstRoute, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)) {
    m_stack->addWidget(firstRoute.release());
}

// The search starts at the parent, so a PageStack passed in finds the one around it, not itself.
PageStack* PageStack::of(const QWidget* view) {
    for (QWidget* current = view != nullptr ? view->parentWidget() : nullptr; current != nullptr;
         current = current->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(current)) {
            return stack;
        }
    }
    return nullptr;
}

void PageStack::push(std::unique_ptr<QWidget> page) {
    QWidget* raw = page.release();
    m_stack->addWidget(raw);
    m_stack->setCurrentWidget(raw);
}

void PageStack::pop() {
    if (pushedCount() == 0) {
        return;
    }
    QWidget* top = m_stack->widget(m_stack->count() - 1);
    // The removed page remains a child of this widget, so it must also be hidden until its
    // deletion.
    m_stack->removeWidget(top);
    m_stack->setCurrentIndex(m_stack->count() - 1);
    // A page may close itself from one of its own handlers.
    top->hide();
    top->deleteLater();
}

void PageStack::popToFirst() {
    while (pushedCount() > 0) {
        pop();
    }
}

int PageStack::pushedCount() const {
    return m_stack->count() - 1;
}

}  // namespace varnek
