#pragma once

#include <QWidget>

#include <memory>

class QStackedLayout;

namespace varnek {

// The application's routes: the first route (the gate chain) at the bottom, and the pages
// opened over it, each covering the one below until it is closed.
class PageStack : public QWidget {
    Q_OBJECT
public:
    explicit PageStack(std::unique_ptr<QWidget> firstRoute, QWidget* parent = nullptr);

    // The stack that view is shown in; null for a view outside any stack.
    static PageStack* of(const QWidget* view);

    void push(std::unique_ptr<QWidget> page);
    // Closes the top page; the first route is never closed.
    void pop();
    // Closes every page opened over the first route.
    void popToFirst();
    // Pages open over the first route.
    int pushedCount() const;

private:
    QStackedLayout* m_stack;
};

}  // namespace varnek
