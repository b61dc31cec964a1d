#pragma once

#include <QColor>
#include <QString>

#include "ui/widgets/pressable.h"

namespace varnek {

// A small link on a detail page's card: an icon of the shipped icon font and a semi-bold text,
// both in the colour, the whole row one press target highlighted under the pointer.
class CardLink : public Pressable {
    Q_OBJECT
public:
    CardLink(const QString& icon, const QString& text, const QColor& color,
             QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
