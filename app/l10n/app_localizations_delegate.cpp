/*
 * Hands the interface language down a widget tree and builds the localisations from it. The root
 * stores the language code in a dynamic property; a lookup climbs from a widget through its
 * parents to the nearest one that has it, then loads a new object for that language. Code without
 * a widget goes through the global locale instead.
 */
#include "l10n/app_localizations_delegate.h"

#include <QLocale>
#include <QVariant>
#include <QWidget>

namespace varnek {

namespace {

// The view property that carries the provided language down to AppLocalizations::of.
constexpr char kLocaleProperty[] = "varnekAppLocale";

}  // namespace

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) {
    return app_localizations::supportedLanguageCodes().contains(
        canonicalLanguageCode(locale.languageCode));
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) {
    return app_localizations::lookupAppLocalizations(locale);
}

void provideAppLocalizations(QWidget& root, const AppLocale& locale) {
    // Only the language code is stored, so "zh_Hant_TW" is looked up as plain "zh" further down;
    // script and region reach the QLocale alone.
    root.setProperty(kLocaleProperty, locale.languageCode);
    root.setLocale(QLocale(locale.toString()));
}

std::unique_ptr<AppLocalizations> AppLocalizations::of(const QWidget* context) {
    for (const QWidget* view = context; view != nullptr; view = view->parentWidget()) {
        const QVariant provided = view->property(kLocaleProperty);
        if (provided.isValid()) {
            return AppLocalizationsDelegate::load(AppLocale{provided.toString(), {}, {}});
        }
    }
    // Reached for a null context too; AppLocalizationsX::s turns this null into an exception.
    return nullptr;
}

std::unique_ptr<AppLocalizations> AppLocalizationsX::s(const QWidget& context) {
    std::unique_ptr<AppLocalizations> localizations = AppLocalizations::of(&context);
    if (!localizations) {
        throw MissingLocalizationsError(
            "AppLocalizationsX::s: the view is not inside the application's root view");
    }
    return localizations;
}

std::unique_ptr<AppLocalizations> gS() {
    return app_localizations::lookupAppLocalizations(gCurrentAppLocale);
}

}  // namespace varnek
