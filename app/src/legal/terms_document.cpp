/*
 * Picks the terms text for a language code. The first call builds all five texts, and they stay
 * until the process exits, so callers may keep the returned reference.
 */
#include "legal/terms_document.h"

#include "legal/terms_texts.h"

namespace varnek {

const TermsText& TermsDocument::forLanguage(const QString& languageCode) {
    static const TermsText kZh = terms_texts::simplifiedChinese();
    static const TermsText kZhHant = terms_texts::traditionalChinese();
    static const TermsText kEn = terms_texts::english();
    static const TermsText kJa = terms_texts::japanese();
    static const TermsText kKo = terms_texts::korean();
    // Compared whole, not by prefix: "zh-HK" falls through to Simplified Chinese.
    if (languageCode == u"zhHant" || languageCode == u"zh-TW" || languageCode == u"zh-Hant") {
        return kZhHant;
    }
    if (languageCode.startsWith(u"en")) {
        return kEn;
    }
    if (languageCode.startsWith(u"ja")) {
        return kJa;
    }
    if (languageCode.startsWith(u"ko")) {
        return kKo;
    }
    return kZh;
}

}  // namespace varnek
