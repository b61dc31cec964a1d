/*
 * Asks the view's localisations for their locale name, and uses the application's current locale
 * when there are none.
 */
#include "texts/view_language_code.h"

#include "l10n/app_localizations.h"

namespace varnek {

QString viewLanguageCode(const QWidget* view) {
    const std::unique_ptr<AppLocalizations> localizations =
        view != nullptr ? AppLocalizations::of(view) : nullptr;
    return localizations ? localizations->localeName()
                         : canonicalLanguageCode(gCurrentAppLocale.languageCode);
}

}  // namespace varnek
