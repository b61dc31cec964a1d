#pragma once

class QPainter;
class QRectF;

namespace varnek {

// The epicentre symbol of every map, painted into its box: the shipped picture, or, when it
// cannot be read, a black disc at 80 % opacity holding a white alert symbol, so an epicentre
// never goes missing from a map for want of a file.
void paintEpicentreIcon(QPainter& painter, const QRectF& box);

}  // namespace varnek
