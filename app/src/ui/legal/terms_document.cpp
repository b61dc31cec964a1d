/*
 * Picks the terms record for a language code and lists the codes on offer. The records and the
 * list are built on first use and live until the program ends, so callers may hold the returned
 * references.
 */
#include "ui/legal/terms_document.h"

#include "endpoints/service_endpoints.h"
#include "ui/legal/terms_texts.h"

namespace varnek {

QString terms_texts::projectRepository() {
    // The three-argument arg fills all places in one pass, so a percent sign inside a value is not
    // taken for a place marker.
    return QStringLiteral("https://%1/%2/%3")
        .arg(QLatin1String(ServiceEndpoints::kCodeHostingHost),
             QLatin1String(ServiceEndpoints::kReleaseOwner),
             QLatin1String(ServiceEndpoints::kReleaseRepository));
}

const QStringList& TermsDocument::languageCodes() {
    // A code added here also needs a branch in forLanguage, or its entry in the language choice
    // would carry the Simplified Chinese name.
    static const QStringList kCodes{QStringLiteral("zh"), QStringLiteral("zhHant"),
                                    QStringLiteral("en"), QStringLiteral("ja"),
                                    QStringLiteral("ko")};
    return kCodes;
}

const TermsText& TermsDocument::forLanguage(const QString& languageCode) {
    static const TermsText kZh = terms_texts::simplifiedChinese();
    static const TermsText kZhHant = terms_texts::traditionalChinese();
    static const TermsText kEn = terms_texts::english();
    static const TermsText kJa = terms_texts::japanese();
    static const TermsText kKo = terms_texts::korean();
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
