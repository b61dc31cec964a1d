#pragma once

#include <memory>

#include "l10n/app_localizations.h"

class QWidget;

namespace varnek {

// The interface texts for view: those its root view provides, else those of the current
// interface language (a view not placed yet, or one shown on its own).
std::unique_ptr<AppLocalizations> viewTexts(const QWidget* view);

}  // namespace varnek
