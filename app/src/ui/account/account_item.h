#pragma once

#include <QString>

#include "ui/widgets/pressable.h"

namespace varnek {

// One row of the account page: an icon, a title and an optional muted subtitle; pressing it
// runs the row's action.
class AccountItem : public Pressable {
    Q_OBJECT
public:
    AccountItem(const QString& icon, const QString& title, const QString& subtitle = {},
                QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_title;
    QString m_subtitle;
};

}  // namespace varnek
