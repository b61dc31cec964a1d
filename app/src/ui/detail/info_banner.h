#pragma once

#include <QFrame>

class QLabel;

namespace varnek {

// An information icon and one short text on a raised, rounded card in the theme's
// secondary-container colour, sized to its text. Feed texts stay plain text.
class InfoBanner : public QFrame {
    Q_OBJECT
public:
    explicit InfoBanner(const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
};

}  // namespace varnek
