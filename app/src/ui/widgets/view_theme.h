#pragma once

#include <memory>

#include "theme/app_theme.h"

class QWidget;

namespace varnek {

// Makes `root` and every view below it answer `theme` through viewTheme. The
// root view calls it again on each theme change (a fade calls it every frame).
void provideAppTheme(QWidget& root, const AppTheme& theme);

// The theme provided to the view's tree; the dark theme of the first accent
// for a view outside any provided tree (a view shown on its own).
std::shared_ptr<const AppTheme> viewTheme(const QWidget& view);

}  // namespace varnek
