/*
 * Tells a view's language from the class of the localisations object that viewTexts() returns;
 * whatever matches none of the three casts, a null included, counts as English.
 */
#include "ui/language/view_language.h"

#include "ui/language/view_texts.h"

namespace varnek {

TextLanguage viewLanguage(const QWidget& view) {
    const std::unique_ptr<AppLocalizations> texts = viewTexts(&view);
    const AppLocalizations* localizations = texts.get();
    if (dynamic_cast<const AppLocalizationsZh*>(localizations) != nullptr) {
        return TextLanguage::zh;
    }
    if (dynamic_cast<const AppLocalizationsKo*>(localizations) != nullptr) {
        return TextLanguage::ko;
    }
    if (dynamic_cast<const AppLocalizationsJa*>(localizations) != nullptr) {
        return TextLanguage::ja;
    }
    return TextLanguage::en;
}

}  // namespace varnek
