/*
 * Asks AppLocalizations::of() for the view's texts and turns to gS() only when that returns null.
 */
#include "ui/language/view_texts.h"

#include "l10n/app_localizations_delegate.h"

namespace varnek {

std::unique_ptr<AppLocalizations> viewTexts(const QWidget* view) {
    std::unique_ptr<AppLocalizations> provided = AppLocalizations::of(view);
    return provided ? std::move(provided) : gS();
}

}  // namespace varnek
