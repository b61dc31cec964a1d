#pragma once

#include <QStringView>

// Fixed texts that live outside the interface catalogue pick their language
// from the interface language code.
namespace varnek {

// In the order of every name list: Chinese, English, Japanese, Korean.
enum class TextLanguage { zh, en, ja, ko };

// "en", "ja" and "ko" are themselves; every other code reads as Chinese.
TextLanguage textLanguageOf(QStringView languageCode);

// The one of four values that belongs to the language.
template <typename T>
const T& inLanguage(TextLanguage language, const T& zh, const T& en, const T& ja, const T& ko) {
    switch (language) {
        case TextLanguage::en:
            return en;
        case TextLanguage::ja:
            return ja;
        case TextLanguage::ko:
            return ko;
        case TextLanguage::zh:
            break;
    }
    return zh;
}

// One fixed text in the four interface languages.
struct LocalizedText {
    QStringView zh;
    QStringView en;
    QStringView ja;
    QStringView ko;

    QStringView in(TextLanguage language) const { return inLanguage(language, zh, en, ja, ko); }
    QStringView in(QStringView languageCode) const { return in(textLanguageOf(languageCode)); }
};

// A row of a name table: the name as the source writes it, and its four forms.
struct LocalizedName {
    QStringView key;
    LocalizedText text;
};

}  // namespace varnek
