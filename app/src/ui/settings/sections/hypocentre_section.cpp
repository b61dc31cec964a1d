/*
 * Adds a heading and one switch for the local hypocenter estimation to a settings page; the switch
 * is bound to hypoEnabled by member pointer, and the estimation itself is not touched here.
 */
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kHypocentreTitle{u"本地震源推算", u"Local hypocenter estimation",
                                         u"ローカル震源推定", u"로컬 진원 추정"};
constexpr LocalizedText kHypocentreSwitch{
    u"启用（用揺れ検知时刻反推震源）",
    u"Enable (back-estimate hypocenter from shake-detection time)",
    u"有効（揺れ検知時刻から震源を逆算）", u"사용(흔들림 검지 시각으로 진원 역산)"};

}  // namespace

void addHypocentre(SettingsPageBuilder& page) {
    page.header(page.text(kHypocentreTitle));
    page.switchRow(QStringLiteral("hypoEnabled"), page.text(kHypocentreSwitch),
                   &Settings::hypoEnabled);
}

}  // namespace varnek::settings_sections
