#pragma once

#include <QWidget>

class QColor;
class QVBoxLayout;

namespace varnek {

// A card of the account page: a rounded surface holding one column.
class AccountCard : public QWidget {
    Q_OBJECT
public:
    explicit AccountCard(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// Draws a label's text in the colour (the error colour, a muted one).
void setTextInk(QWidget* widget, const QColor& color);

}  // namespace varnek
