/*
 * Adds the entry that leads to the terms to a settings page. What a click does is the caller's:
 * openTerms is handed in and connected to the row, so this code knows nothing of how the terms are
 * shown.
 */
#include "ui/settings/sections/settings_entry_row.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kLegalTitle{u"法律与隐私", u"Legal & privacy", u"法務とプライバシー",
                                    u"법무 및 개인정보"};
constexpr LocalizedText kTermsEntryTitle{u"用户协议与免责声明", u"Terms of service & disclaimer",
                                         u"利用規約と免責事項", u"이용약관 및 면책 조항"};
constexpr LocalizedText kTermsEntrySubtitle{
    u"查看当前生效版本的完整条款", u"View the full text of the currently effective version",
    u"現在適用中のバージョンの全文を表示", u"현재 적용 중인 버전의 전문 보기"};

}  // namespace

void addLegal(SettingsPageBuilder& page, std::function<void()> openTerms) {
    page.header(page.text(kLegalTitle));
    auto* entry = new SettingsEntryRow(QStringLiteral("gavel"), page.text(kTermsEntryTitle),
                                       page.text(kTermsEntrySubtitle), SettingsEntryRow::Look::row,
                                       page.page());
    entry->setObjectName(QStringLiteral("terms"));
    entry->setTrailingIcon(QStringLiteral("open_in_new"));
    // The callback is moved into the connection and lives as long as the entry, so whatever it
    // captures must last that long too. It is connected without a test and must not be empty.
    QObject::connect(entry, &QAbstractButton::clicked, entry, std::move(openTerms));
    page.add(entry);
}

}  // namespace varnek::settings_sections
