/*
 * Maps the speech languages to their codes, labels and voice identifiers through one constant
 * table indexed by the enumeration value.
 */
#include "texts/tts_language.h"

namespace varnek::tts_language {
namespace {

struct LanguageTexts {
    const char16_t* code;
    const char16_t* label;
    const char16_t* localeCode;
    const char16_t* sapiLanguageId;
};

// In the order of the enumeration.
constexpr LanguageTexts kTexts[] = {
    {u"zh", u"中文", u"zh-CN", u"804"},
    {u"en", u"English", u"en-US", u"409"},
    {u"ja", u"日本語", u"ja-JP", u"411"},
    {u"ko", u"한국어", u"ko-KR", u"412"},
};

// The enumerator's value is the row number: en is 1 and gets the English row. A new enumerator
// needs its row at the same position.
const LanguageTexts& textsOf(TtsLanguage language) {
    return kTexts[static_cast<int>(language)];
}

}  // namespace

// The comparison is exact and case-sensitive, so "en-US" and "EN" both end up as Chinese.
TtsLanguage fromCode(QStringView code) {
    if (code == u"en") {
        return TtsLanguage::en;
    }
    if (code == u"ja") {
        return TtsLanguage::ja;
    }
    if (code == u"ko") {
        return TtsLanguage::ko;
    }
    return TtsLanguage::zh;
}

QString code(TtsLanguage language) {
    return QString::fromUtf16(textsOf(language).code);
}

QString label(TtsLanguage language) {
    return QString::fromUtf16(textsOf(language).label);
}

QString localeCode(TtsLanguage language) {
    return QString::fromUtf16(textsOf(language).localeCode);
}

QString sapiLanguageId(TtsLanguage language) {
    return QString::fromUtf16(textsOf(language).sapiLanguageId);
}

}  // namespace varnek::tts_language
