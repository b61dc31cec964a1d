#pragma once

#include <QStringView>

// Fixed texts that live outside the interface catalogue pick their language
// from the interface language code.
namespace varnek {

enum class TextLanguage { zh, en, ja, ko };

// "en", "ja" and "ko" are themselves; every other code reads as Chinese.
TextLanguage textLanguageOf(QStringView languageCode);

// One fixed text in the four interface languages.
struct LocalizedText {
    QStringView zh;
    QStringView en;
    QStringView ja;
    QStringView ko;

    QStringView in(TextLanguage language) const;
    QStringView in(QStringView languageCode) const { return in(textLanguageOf(languageCode)); }
};

// A row of a name table: the name as the source writes it, and its four forms.
struct LocalizedName {
    QStringView key;
    LocalizedText text;
};

}  // namespace varnek
