#pragma once

#include <QString>

#include "l10n/app_locale.h"

namespace varnek::testing {

// Sets the interface language of code without a view for one scope and puts
// the previous locale back.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const QString& languageCode) : m_previous(gCurrentAppLocale) {
        gCurrentAppLocale = AppLocale{languageCode, {}, {}};
    }
    ~InterfaceLanguage() { gCurrentAppLocale = m_previous; }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

private:
    AppLocale m_previous;
};

}  // namespace varnek::testing
