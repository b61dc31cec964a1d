/*
 * Matches the code exactly and by case, so "EN" and "ja-JP" fall through to Chinese like an
 * unknown code.
 */
#include "texts/localized_text.h"

namespace varnek {

TextLanguage textLanguageOf(QStringView languageCode) {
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

}  // namespace varnek
