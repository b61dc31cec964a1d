#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnek {

// One line of text that gives way when its row is short of room: it asks for
// its full width but can shrink to nothing, and then ends in an ellipsis.
class ElidedLine : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLine(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);

    // The text as it is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

}  // namespace varnek
