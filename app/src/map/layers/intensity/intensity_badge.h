#pragma once

#include <QString>

class QPainter;
class QRectF;

namespace varnek {

// A station's CENC degree as a round badge: the degree's fill, an ink border,
// a soft shadow under it and the degree number fitted inside.
struct IntensityBadge {
    int degree = 1;
    QString tooltip{};

    // Draws the badge centred in box, at the degree's icon size.
    void paint(QPainter& painter, const QRectF& box) const;
};

}  // namespace varnek
