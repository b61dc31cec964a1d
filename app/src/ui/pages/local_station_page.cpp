/*
 * Gives the pending page for local stations its object name and title, and hands the caller's back
 * action to PendingPage.
 */
#include "ui/pages/local_station_page.h"

#include "texts/localized_text.h"
#include "ui/widgets/view_language.h"

namespace varnek {

namespace {

constexpr LocalizedText kLocalStationTitle{u"本地测站", u"Local stations", u"ローカル観測点",
                                           u"로컬 관측소"};

}  // namespace

LocalStationPage::LocalStationPage(std::function<void()> onBack, QWidget* parent)
    : PendingPage(std::move(onBack), parent) {
    setObjectName(QStringLiteral("localStationPage"));
    // Without a parent the language is looked up from the page itself.
    setTitle(kLocalStationTitle.in(viewLanguage(parent != nullptr ? *parent : *this)).toString());
}

}  // namespace varnek
