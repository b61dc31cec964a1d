#pragma once

#include <QAbstractButton>

namespace varnek {

// A clickable area that its subclass draws: Tab reaches it, and Space, Enter and Return press
// it. Its label is its tooltip and its accessible name, so an icon-only control still says
// what it does.
class Pressable : public QAbstractButton {
    Q_OBJECT
public:
    explicit Pressable(QWidget* parent = nullptr);

    void setLabel(const QString& label);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The hover and press wash and the keyboard-focus ring inside rect, in the theme's colours.
    void paintInteraction(QPainter& painter, const QRectF& rect, qreal radius) const;
    // A list card: the whole area filled in fill with rounded corners, inset half a pixel so the
    // antialiased edge stays inside, with the interaction on top. Returns the card's rectangle.
    QRectF paintCard(QPainter& painter, const QColor& fill, qreal radius) const;
};

}  // namespace varnek
