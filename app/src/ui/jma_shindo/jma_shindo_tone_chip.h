#pragma once

#include <QLabel>
#include <QStringView>

namespace varnek {

// A database intensity code's label in its tone's ink on its tone's fill; a code without a tone
// reads unfilled, and a code without a label reads as it is.
class JmaShindoToneChip : public QLabel {
    Q_OBJECT
public:
    explicit JmaShindoToneChip(QStringView code, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

}  // namespace varnek
