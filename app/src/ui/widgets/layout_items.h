#pragma once

class QLayout;
class QWidget;

namespace varnek {

// Empties the layout. Its widgets leave their parent at once and are deleted when control is
// back in the event loop, so a button may rebuild the view it sits in from its own click.
void discardItems(QLayout& layout);

// Shows the layout's widgets now rather than when control is back in the event loop, so a view
// placed by hand can be measured with them at once.
void showItems(QLayout& layout);

// The height the widget asks for at the given width, for a widget placed by hand.
int heightAtWidth(const QWidget& widget, int width);

}  // namespace varnek
