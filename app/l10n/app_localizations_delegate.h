#pragma once

#include <memory>
#include <stdexcept>

#include "l10n/app_localizations.h"

class QWidget;

namespace varnek {

// How the root view hands the interface texts to its view tree.
class AppLocalizationsDelegate {
public:
    // True when the locale's language, after mapping deprecated codes, has localisations.
    static bool isSupported(const AppLocale& locale);

    // The localisations of the locale; they are built in, so the answer is immediate.
    static std::unique_ptr<AppLocalizations> load(const AppLocale& locale);
};

// Makes `root` and every view below it answer the locale's localisations through
// AppLocalizations::of, and sets their QLocale to it.
void provideAppLocalizations(QWidget& root, const AppLocale& locale);

// Raised by AppLocalizationsX::s for a view outside the root view's tree.
class MissingLocalizationsError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The view-context convenience: the localisations of a view that must have them.
struct AppLocalizationsX {
    static std::unique_ptr<AppLocalizations> s(const QWidget& context);
};

// The localisations of gCurrentAppLocale for code without a view; a fresh object per call.
std::unique_ptr<AppLocalizations> gS();

}  // namespace varnek
