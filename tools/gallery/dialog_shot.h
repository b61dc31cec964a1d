#pragma once

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

namespace varnek::gallery {

// Opens a dialog over a hidden owner and keeps it in the view as a plain child, so that the
// gallery draws it where a window would show it, at the size it asks for when the view's is 0.
class DialogShot : public QWidget {
public:
    using Open = std::function<QCoro::Task<void>(QWidget& owner)>;

    explicit DialogShot(const Open& open) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_shown = open(m_owner);
        auto* dialog = m_owner.findChild<QDialog*>();
        dialog->setParent(this, Qt::Widget);
        column->addWidget(dialog);
    }

private:
    QWidget m_owner;
    QCoro::Task<void> m_shown;
};

}  // namespace varnek::gallery
