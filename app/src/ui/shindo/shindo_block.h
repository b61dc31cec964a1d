#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace varnek {

// A coloured tile with one intensity class text, as the earthquake list cards and
// the local station page show it. The text is scaled down until it fits, never up.
class ShindoBlock : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString text;
        QColor fill;
        QColor ink;
        double textSize = 22;
        double cornerRadius = 0;
        // Moves the text down by this fraction of the text size; the negative
        // default lifts it, since the digits' visual centre sits low in the line.
        double shift = -0.055;

        friend bool operator==(const Look&, const Look&) = default;
    };

    // A block of the given width; without a height it takes the height its
    // layout gives it.
    explicit ShindoBlock(Look look, double width, std::optional<double> height = std::nullopt,
                         QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);

    // The factor, at most 1, by which the text is drawn in a box of that size:
    // it keeps 6 % of the width free on each side and fits the line height.
    static double textScale(const Look& look, const QSizeF& box);

    // Paints the block filling box; the cards draw their block with it.
    static void paint(QPainter& painter, const QRectF& box, const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

}  // namespace varnek
