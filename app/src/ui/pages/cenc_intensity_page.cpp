/*
 * Gives the pending page its object name and a title in the interface language.
 */
#include "ui/pages/cenc_intensity_page.h"

#include "texts/localized_text.h"
#include "ui/language/view_language.h"

namespace varnek {

namespace {

constexpr LocalizedText kCencTitle{u"烈度速报", u"CENC intensity report", u"烈度速報",
                                   u"CENC 진도 속보"};

}  // namespace

CencIntensityPage::CencIntensityPage(QWidget* parent) : PendingPage({}, parent) {
    setObjectName(QStringLiteral("cencIntensityPage"));
    // The parent, when there is one, supplies the language; otherwise the page itself does.
    setTitle(kCencTitle.in(viewLanguage(parent != nullptr ? *parent : *this)).toString());
}

}  // namespace varnek
