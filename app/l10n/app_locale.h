#pragma once

#include <QString>

#include <stdexcept>

namespace varnek {

// A locale as the interface sees it: a language code with an optional script and region.
// Codes are kept as given; lookups map deprecated language codes themselves.
struct AppLocale {
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    // "ja", "ja_JP", "zh_Hant_TW".
    QString toString() const;

    bool operator==(const AppLocale&) const = default;
};

// The preferred code of a deprecated language code of the IANA language subtag registry
// ("iw" -> "he", "in" -> "id"); any other code unchanged.
QString canonicalLanguageCode(const QString& languageCode);

// Raised when localisations are asked for a language that has none.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const AppLocale& locale);
};

// The interface language for code without a view (services, speech, notifications,
// background work): only a language code, "zh" until the root view sets it. UI thread only.
extern AppLocale gCurrentAppLocale;

}  // namespace varnek
