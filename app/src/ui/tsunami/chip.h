#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnek {

// A short bold label in a colour, on a faint fill of that colour inside a border of it.
class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& text, const QColor& color, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QColor& color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

}  // namespace varnek
