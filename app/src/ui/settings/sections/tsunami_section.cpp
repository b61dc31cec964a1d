/*
 * Adds the tsunami section: a header and then five switches, each bound to one bool of Settings.
 * The builder does the showing and writing, so this code only chooses the order, the texts and the
 * fields. The header must come first, since the rows after it belong to its group. Each key
 * repeats its field's name and becomes the object name of the row.
 */
#include "texts/noaa_str.h"
#include "texts/view_language_code.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kTsunamiTitle{u"海啸", u"Tsunami", u"津波", u"쓰나미"};
constexpr LocalizedText kNmefcSwitch{u"NMEFC 海洋预报", u"NMEFC marine forecast", u"NMEFC 海洋予報",
                                     u"NMEFC 해양 예보"};
constexpr LocalizedText kJmaTsunamiSwitch{u"JMA XML 津波情报", u"JMA tsunami XML", u"JMA 津波 XML",
                                          u"JMA 쓰나미 XML"};
constexpr LocalizedText kCancelledSwitch{u"显示已解除信息", u"Show cancelled information",
                                         u"解除情報を表示", u"해제 정보 표시"};
constexpr LocalizedText kCoastalRowsSwitch{u"抓取 NMEFC 沿岸表格", u"Fetch NMEFC coastal table",
                                           u"NMEFC 沿岸表を取得", u"NMEFC 연안 표 가져오기"};

}  // namespace

void addTsunami(SettingsPageBuilder& page) {
    page.header(page.text(kTsunamiTitle));
    page.switchRow(QStringLiteral("showNmefcTsunami"), page.text(kNmefcSwitch),
                   &Settings::showNmefcTsunami);
    page.switchRow(QStringLiteral("showJmaTsunami"), page.text(kJmaTsunamiSwitch),
                   &Settings::showJmaTsunami);
    // This label comes from NoaaStr, which takes a language code read from the page widget; the
    // other switches use page.text and the builder's language.
    page.switchRow(QStringLiteral("showNoaaTsunami"),
                   NoaaStr{viewLanguageCode(page.page())}.settingLabel(),
                   &Settings::showNoaaTsunami);
    page.switchRow(QStringLiteral("showCancelledTsunami"), page.text(kCancelledSwitch),
                   &Settings::showCancelledTsunami);
    page.switchRow(QStringLiteral("fetchNmefcCoastalRows"), page.text(kCoastalRowsSwitch),
                   &Settings::fetchNmefcCoastalRows);
}

}  // namespace varnek::settings_sections
