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

// The user agreement and disclaimer in one language, with the texts of the screens that ask
// for it.
struct TermsText {
    QString code;          // "zh", "zhHant", "en", "ja", "ko"
    QString languageName;  // in the language itself
    QString title;
    QString effectiveLine;
    QString closeLabel;
    QString notice;  // the important notice above the document
    QString agreeLabel;
    QString diagnosticsLabel;
    QString acceptLabel;
    QString declineLabel;
    QString declinedTitle;
    QString declinedMessage;
    QString reviewLabel;
    QString exitLabel;
    std::array<TermsSection, kTermsSectionCount> sections;
};

namespace TermsDocument {

// "zhHant", "zh-TW" and "zh-Hant" give Traditional Chinese; otherwise a code beginning with
// "en", "ja" or "ko" (tried in this order) that language; any other code Simplified Chinese.
// Codes compare case-sensitively.
const TermsText& forLanguage(const QString& languageCode);

// The codes of the five records in the order the language choice lists them.
const QStringList& languageCodes();

}  // namespace TermsDocument

}  // namespace varnek
