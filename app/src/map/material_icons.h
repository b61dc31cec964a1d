#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace varnek::material_icons {

// The shipped Material Icons font at a pixel size; its glyphs are named by
// ligature ("my_location", "add", "home" ...). Loaded once per process; when
// the font cannot be read the family is empty and glyphs draw nothing useful.
QFont font(double pixelSize);
bool available();

// Draws the named glyph centred in box.
void paint(QPainter& painter, const QRectF& box, const QString& name, double pixelSize,
           const QColor& color);

}  // namespace varnek::material_icons
