#pragma once

#include <QString>
#include <QStringView>

namespace varnek {

// The languages the speech service speaks, in the order every chooser lists them.
enum class TtsLanguage { zh, en, ja, ko };

namespace tts_language {

// "en", "ja" and "ko" are themselves; every other text, the empty one included, is Chinese.
TtsLanguage fromCode(QStringView code);

// The value's name ("zh", "en", "ja", "ko"): the language code that place names and area
// names are looked up with.
QString code(TtsLanguage language);
// The name shown in the language choosers ("中文", "English", "日本語", "한국어").
QString label(TtsLanguage language);
// The locale whose first two letters select an installed voice ("zh-CN").
QString localeCode(TtsLanguage language);
// The hexadecimal Windows language identifier without leading zeros ("804"), as a voice
// requirement names it.
QString sapiLanguageId(TtsLanguage language);

}  // namespace tts_language
}  // namespace varnek
