/*
 * Maps a language code to one of four languages and picks the matching text, with Chinese as the
 * fallback in both steps.
 */
#include "core/localized_text.h"

namespace varnek {

TextLanguage textLanguageOf(QStringView languageCode) {
    // The match is exact and case-sensitive, so "en-US" or "EN" falls through to Chinese.
    if (languageCode == u"en") {
        return TextLanguage::en;
    }
    if (languageCode == u"ja") {
        return TextLanguage::ja;
    }
    if (languageCode == u"ko") {
        return TextLanguage::ko;
    }
    return TextLanguage::zh;
}

QStringView LocalizedText::in(TextLanguage language) const {
    switch (language) {
        case TextLanguage::en:
            return en;
        case TextLanguage::ja:
            return ja;
        case TextLanguage::ko:
            return ko;
        // Leaves the switch so that one return serves zh and an out-of-range value alike.
        case TextLanguage::zh:
            break;
    }
    return zh;
}

}  // namespace varnek
