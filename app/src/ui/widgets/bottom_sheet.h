#pragma once

class QWidget;

// A bottom sheet: a dialog that rises from the lower edge of its window, centred, rounded at
// the top only, with a drag handle.
namespace varnek::bottom_sheet {

// Places the sheet at the bottom centre of the window, at most maxWidth wide and heightShare
// of the window's height tall.
void placeInWindow(QWidget& sheet, const QWidget& window, int maxWidth, double heightShare);
// The same with a height in pixels, cut to the window's height.
void placeInWindow(QWidget& sheet, const QWidget& window, int maxWidth, int height);

// How far down from the sheet's top edge a press takes hold of the handle.
inline constexpr int kHandleZone = 28;

// Paints the sheet's surface and its handle; called from the sheet's paint event.
void paint(QWidget& sheet);

}  // namespace varnek::bottom_sheet
