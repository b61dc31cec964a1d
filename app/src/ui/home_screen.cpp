#include "ui/home_screen.h"

namespace varnek {

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {}

}  // namespace varnek
