#pragma once

#include <QString>

#include "ui/widgets/pressable.h"

namespace varnek {

// A 44 × 44 rounded square floating over a detail page's map, showing one icon of the shipped
// icon font; its label is its tooltip. Disabled, its icon is drawn at 38 % opacity.
class RoundButton : public Pressable {
    Q_OBJECT
public:
    static constexpr int kSize = 44;

    RoundButton(QString icon, const QString& label, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
};

}  // namespace varnek
