#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>

namespace varnek {

// The program's icon as a rounded tile with a soft drop shadow. The widget is a fixed square
// that leaves room for the shadow on every side, so the tile sits at its centre: layouts that
// line the tile up with their neighbours use tileRect().
class AppLogo final : public QWidget {
    Q_OBJECT
public:
    // size: the side of the tile in logical pixels.
    explicit AppLogo(qreal size, QWidget* parent = nullptr);

    qreal tileSize() const { return m_size; }
    qreal cornerRadius() const { return m_size * 0.24; }
    qreal shadowOffset() const { return m_size * 0.08; }
    qreal shadowBlur() const { return m_size * 0.28; }

    // The room around the tile on each side: the shadow's blur plus its offset, whole pixels.
    static int shadowMargin(qreal size);
    // The tile inside the widget.
    QRectF tileRect() const;

    // The whole picture (shadow and tile) for a device pixel ratio, as the widget paints it.
    static QPixmap picture(qreal size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    QPixmap m_cached;
};

}  // namespace varnek
