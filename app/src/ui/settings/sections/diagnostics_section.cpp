/*
 * Adds the switch for crash reporting to a settings page, with a note below on when nothing is
 * sent; the code here only binds the switch to its setting and starts no reporting.
 */
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kDiagnosticsTitle{u"诊断", u"Diagnostics", u"診断", u"진단"};
constexpr LocalizedText kCrashSwitch{u"上报崩溃与错误", u"Report crashes & errors",
                                     u"クラッシュとエラーを報告", u"크래시 및 오류 보고"};
constexpr LocalizedText kCrashNote{u"未配置上报地址时不会发出任何数据",
                                   u"No data is sent when no reporting endpoint is configured",
                                   u"送信先が未設定の場合はデータを送信しません",
                                   u"보고 주소가 없으면 데이터를 보내지 않습니다"};

}  // namespace

// The reporting itself follows the switch once the settings are saved.
void addDiagnostics(SettingsPageBuilder& page) {
    page.header(page.text(kDiagnosticsTitle));
    // The member pointer ties the row to its setting, so no handler is connected here.
    page.switchRow(QStringLiteral("crashReporting"), page.text(kCrashSwitch),
                   &Settings::crashReporting);
    page.note(page.text(kCrashNote));
}

}  // namespace varnek::settings_sections
