#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringView>

class QPainter;

// The one way every view draws an icon: a glyph of the shipped Material Icons
// font, named by its ligature ("my_location", "notifications_active" ...).
// Glyphs are outlines, so they stay sharp at any size and pixel ratio.
namespace varnek::material_icons {

// The font at a pixel size. Loaded once per process; when it cannot be read
// the family is empty, available() is false and glyphs draw nothing useful.
QFont font(double pixelSize);
bool available();

// The ligature the shipped font draws for an icon name. Only the baseline
// style ships, so a style suffix ("_outlined", "_rounded", "_sharp") falls back
// to the baseline glyph of the same name when the font has no glyph of its own.
QString glyphName(QStringView iconName);

// True when the font draws the name as a single glyph (not as letters).
bool hasGlyph(QStringView iconName);

// Draws the icon centred in box (logical units of the painter's device).
void paint(QPainter& painter, const QRectF& box, QStringView iconName, double pixelSize,
           const QColor& color);

// The icon as a transparent pixmap of logicalSize x logicalSize logical pixels,
// rendered at devicePixelRatio device pixels per logical pixel.
QPixmap pixmap(QStringView iconName, double logicalSize, double devicePixelRatio,
               const QColor& color);

// A QIcon for buttons and actions, with pixmaps for pixel ratios 1 and 2.
QIcon icon(QStringView iconName, double logicalSize, const QColor& color);

}  // namespace varnek::material_icons
