#pragma once

#include <QFont>

namespace varnek {

// The font made `factor` times as large in the unit it is sized in: the application's fonts
// are sized in pixels, where a point size reads as -1 and scaling it would be refused.
QFont scaledFont(QFont font, double factor);

}  // namespace varnek
