#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace varnek {

struct TermsSection {
    QString title;  // the numbered heading
    QStringList paragraphs;
};

inline constexpr std::size_t kTermsSectionCount = 18;

// The user agreement and disclaimer in one language.
struct TermsText {
    QString code;  // "zh", "zhHant", "en", "ja", "ko"
    QString languageName;
    QString title;
    QString effectiveLine;
    QString closeLabel;
    std::array<TermsSection, kTermsSectionCount> sections;
};

namespace TermsDocument {

// "zhHant", "zh-TW" and "zh-Hant" give Traditional Chinese; otherwise a code beginning with
// "en", "ja" or "ko" (tried in this order) that language; any other code Simplified Chinese.
// Codes compare case-sensitively.
const TermsText& forLanguage(const QString& languageCode);

}  // namespace TermsDocument

}  // namespace varnek
