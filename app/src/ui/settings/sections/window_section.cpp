/*
 * Adds the window section to a settings page: a header, the tray switch with its note, and the
 * switch that raises the window on alerts, where both switches are handed a pointer to the
 * Settings member they stand for.
 */
#include <QLabel>

#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kWindowTitle{u"窗口", u"Window", u"ウィンドウ", u"창"};
constexpr LocalizedText kTraySwitch{
    u"最小化 / 关闭时缩到系统托盘", u"Minimize / close to system tray",
    u"最小化 / 閉じるとシステムトレイに格納", u"최소화 / 닫기를 시스템 트레이로"};
constexpr LocalizedText kTrayQuitHint{u"退出请用托盘图标右键菜单 → 退出。",
                                      u"To quit, use the tray icon's right-click menu → Exit.",
                                      u"終了はトレイアイコンの右クリックメニュー → 終了から。",
                                      u"종료는 트레이 아이콘 오른쪽 클릭 메뉴 → 종료에서 하세요."};
constexpr LocalizedText kRaiseSwitch{
    u"预警 / 海啸 / 强震动时弹出窗口并置顶", u"Raise window on warning / tsunami / strong shake",
    u"警報 / 津波 / 強い揺れでウィンドウを前面に", u"경보 / 쓰나미 / 강한 흔들림 시 창 앞으로"};

}  // namespace

// The header has to come first: when the panel folds its sections, a header opens a new group and
// the rows after it go in there. SettingsPanel leaves this section out in a compact window.
void addWindow(SettingsPageBuilder& page) {
    page.header(page.text(kWindowTitle));
    page.switchRow(QStringLiteral("minimizeToTray"), page.text(kTraySwitch),
                   &Settings::minimizeToTray);
    // The first sentence is Chinese in every language.
    page.note(QStringLiteral("缩到托盘后应用照常接收数据（音效、语音也在）。\n") +
              page.text(kTrayQuitHint))
        ->setObjectName(QStringLiteral("trayNote"));
    page.switchRow(QStringLiteral("raiseOnAlert"), page.text(kRaiseSwitch),
                   &Settings::raiseOnAlert);
}

}  // namespace varnek::settings_sections
