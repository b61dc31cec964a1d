#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

namespace varnek {

// One placed label: the screen point of its city, the name and the city's tier.
struct CityLabel {
    QPointF point;
    QString name;
    int tier = 2;

    friend bool operator==(const CityLabel&, const CityLabel&) = default;
};

// Draws placed labels: a white dot at each city and the label's image beside
// it, in placement order. The images of labels and dots are fetched when it
// is made, at its pixel ratio; painting only copies them, in device pixels.
class CityLabelPainter {
public:
    static constexpr double kTierZeroDotRadius = 2.3;
    static constexpr double kDotRadius = 1.6;
    static constexpr double kDotAlpha = 0.82;
    static constexpr double kTextGap = 5.0;

    CityLabelPainter(QList<CityLabel> labels, double pixelRatio);

    // With a scale and a shift, each label sits at its point · scale + shift:
    // labels placed under an earlier camera, moved with the map.
    void paint(QPainter& painter, double scale = 1.0, QPointF shift = {}) const;
    // The logical pixels the label at the index may draw on, unmoved.
    QRectF inkBounds(qsizetype label) const;

    const QList<CityLabel>& labels() const { return m_labels; }
    double pixelRatio() const { return m_pixelRatio; }

private:
    struct Ink {
        QPointF point;
        QImage dot;
        QImage image;
        QPointF textOrigin;
    };

    QList<CityLabel> m_labels;
    double m_pixelRatio;
    QList<Ink> m_inks;
};

}  // namespace varnek
