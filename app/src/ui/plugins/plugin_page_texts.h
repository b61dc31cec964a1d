/*
 * Holds the wording of the plugin interface as compile-time constants, in Chinese, English,
 * Japanese and Korean, in that order. The dialogs, the form and the preview pick a language with
 * in(), convert the result to a QString and fill a "%1" with arg(). The four texts are given by
 * position, so one in the wrong slot compiles and appears under the wrong language. Being inline,
 * the constants can be included by several sources without clashing.
 */
#pragma once

#include "texts/localized_text.h"

// The plugin page's own texts; "%1" stands for a count, a name, a file or a path.
namespace varnek::plugin_page_texts {

inline constexpr LocalizedText kBackTooltip{u"返回设置", u"Back to settings", u"設定に戻る",
                                            u"설정으로 돌아가기"};
inline constexpr LocalizedText kTitle{u"插件", u"Plugins", u"プラグイン", u"플러그인"};
inline constexpr LocalizedText kReloadTooltip{
    u"重新扫描并重载全部插件", u"Rescan and reload all plugins",
    u"すべてのプラグインを再スキャンしてリロード", u"모든 플러그인 다시 스캔 및 재로드"};
// The first half of a sentence that kIntroSecond finishes, which is why it ends in a separator in
// all four languages. No space is included at the join: put on one line, the English would read
// "basemaps,sounds".
inline constexpr LocalizedText kIntroFirst{
    u"用 .vke 扩展数据：自定义事件、测站、地图叠加、信息卡、指标、底图、",
    u"Extend with .vke: custom events, stations, map overlays, info cards, metrics, basemaps,",
    u".vke で拡張: カスタムイベント・観測点・地図オーバーレイ・情報カード・指標・底図・",
    u".vke로 확장: 사용자 이벤트·관측소·지도 오버레이·정보 카드·지표·바닥도·"};
// The last sentence states the default for alerts. The permission that lifts it is the one listed
// in the consent dialog as kConsentAlerts, so the two have to agree.
inline constexpr LocalizedText kIntroSecond{
    u"音效、主题、快捷动作、规则与 Webhook。插件默认不能触发警报。",
    u"sounds, themes, shortcuts, rules and webhooks. Plugins cannot trigger alerts by default.",
    u"効果音・テーマ・ショートカット・ルール・Webhook。既定ではプラグインは警報を発動できません。",
    u"효과음·테마·바로가기·규칙·Webhook. 기본적으로 플러그인은 경보를 발동할 수 없습니다."};
// Also the title of the path dialog. kEmptyHint quotes this label word for word in all four
// languages, so a new wording has to be made in both places.
inline constexpr LocalizedText kInstall{u"安装 .vke", u"Install .vke", u".vke をインストール",
                                        u".vke 설치"};
// kInstallHelp quotes this label in the same way and has to follow any change to it.
inline constexpr LocalizedText kScan{u"扫描目录", u"Scan folder", u"ディレクトリをスキャン",
                                     u"폴더 스캔"};
// The number's place depends on the language: 3 gives "已启用 3" but "3 enabled". That is why the
// count is a placeholder and not simply appended.
inline constexpr LocalizedText kEnabledChip{u"已启用 %1", u"%1 enabled", u"%1 有効",
                                            u"%1개 사용 중"};
inline constexpr LocalizedText kErrorChip{u"异常 %1", u"%1 errors", u"%1 件の異常", u"%1건 오류"};
inline constexpr LocalizedText kItemsChip{u"%1 条数据", u"%1 data items", u"%1 件のデータ",
                                          u"%1개 데이터"};
inline constexpr LocalizedText kEmpty{u"还没有安装插件", u"No plugins installed yet",
                                      u"プラグインはまだインストールされていません",
                                      u"설치된 플러그인이 없습니다"};
inline constexpr LocalizedText kEmptyHint{
    u"把 .vke 放到应用数据目录的 plugins/ 下，或点「安装 .vke」。",
    u"Place .vke files under plugins/ in the app data directory, or tap \"Install .vke\".",
    u".vke をアプリデータ目录の plugins/ に置くか、「.vke をインストール」を押してください。",
    u"앱 데이터 디렉터리의 plugins/ 에 .vke를 넣거나 \".vke 설치\"를 누르세요."};
inline constexpr LocalizedText kDataTitle{u"插件数据", u"Plugin data", u"プラグインデータ",
                                          u"플러그인 데이터"};
// Stored with a plain "&", which a button would read as a shortcut mark, so it has to be doubled
// before it goes on one.
inline constexpr LocalizedText kSaveAndClose{u"保存并关闭", u"Save & Close", u"保存して閉じる",
                                             u"저장하고 닫기"};
inline constexpr LocalizedText kDone{u"完成", u"Finish", u"完了", u"완료"};
// A lead-in with no "%1". The gap before what follows belongs to the text: Chinese has a
// full-width colon and no space, the other three a colon and a space.
inline constexpr LocalizedText kFailed{u"失败：", u"Failed: ", u"失敗: ", u"실패: "};
inline constexpr LocalizedText kReloaded{u"已重新扫描并重载", u"Rescanned and reloaded",
                                         u"再スキャンしてリロードしました",
                                         u"다시 스캔하고 다시 불러옴"};
inline constexpr LocalizedText kScanned{u"扫描完成", u"Scan complete", u"スキャン完了",
                                        u"스캔 완료"};
// Reports installing and enabling together, so it does not fit a plugin that was installed but
// left off.
inline constexpr LocalizedText kInstalled{u"已安装并启用 %1", u"Installed and enabled %1",
                                          u"%1 をインストールして有効化", u"%1 설치 및 활성화"};
inline constexpr LocalizedText kUninstalled{u"已卸载 %1", u"Uninstalled %1",
                                            u"%1 をアンインストールしました", u"%1 제거됨"};
inline constexpr LocalizedText kExported{u"已导出到 %1", u"Exported to %1",
                                         u"%1 にエクスポートしました", u"%1로 내보냄"};
inline constexpr LocalizedText kRefreshed{u"%1 已刷新", u"%1 refreshed", u"%1 を更新",
                                          u"%1 새로고침됨"};
// Claims two things, so it is true only once the configuration is stored and the plugin has
// restarted.
inline constexpr LocalizedText kConfigSaved{
    u"配置已保存并重启插件", u"Configuration saved; plugin restarted",
    u"設定を保存してプラグインを再起動しました", u"설정 저장 및 플러그인 재시작"};
inline constexpr LocalizedText kInstallHelp{
    u"填写 .vke 文件的完整路径，或直接把文件放进插件目录后点「扫描目录」。",
    u"Enter the full path of a .vke file, or place it in the plugins folder and tap \"Scan "
    u"folder\".",
    u".vke ファイルのフルパスを入力するか、プラグイン目录に置いて「ディレクトリをスキャン」を押して"
    u"ください。",
    u".vke 파일의 전체 경로를 입력하거나 플러그인 폴더에 넣고 \"폴더 스캔\"을 누르세요."};
inline constexpr LocalizedText kPathLabel{u".vke 路径", u".vke path", u".vke パス", u".vke 경로"};
// A sample path reads the same in every language, so this is a single QStringView and is used
// without in(). The doubled backslashes are escapes; the field shows single ones.
inline constexpr QStringView kPathHint = u"C:\\path\\to\\plugin.vke";
// Shared by all three dialogs through addButtons().
inline constexpr LocalizedText kCancel{u"取消", u"Cancel", u"キャンセル", u"취소"};
inline constexpr LocalizedText kInstallConfirm{u"安装", u"Install", u"インストール", u"설치"};
inline constexpr LocalizedText kFileMissing{u"文件不存在", u"File not found",
                                            u"ファイルが見つかりません", u"파일이 없습니다"};
inline constexpr LocalizedText kUninstallTitle{u"卸载插件", u"Uninstall plugin",
                                               u"プラグインをアンインストール", u"플러그인 제거"};
// Each translation needs its "%1": arg() leaves a text without one unchanged, and the dialog would
// not say which plugin goes.
inline constexpr LocalizedText kUninstallText{
    u"将删除 %1 的目录与 .vke 包，确定吗？",
    u"This deletes the folder and .vke package of %1. Continue?",
    u"%1 のディレクトリと .vke パッケージを削除します。よろしいですか？",
    u"%1의 폴더와 .vke 패키지를 삭제합니다. 계속할까요?"};
inline constexpr LocalizedText kUninstall{u"卸载", u"Uninstall", u"アンインストール", u"제거"};
// Ends in a space because consentLines() puts the hosts or kNoHosts straight after it. With no
// hosts the English line reads "Permissions: network None".
inline constexpr LocalizedText kPermissionsNetwork{u"权限：网络 ", u"Permissions: network ",
                                                   u"権限：ネットワーク ", u"권한: 네트워크 "};
inline constexpr LocalizedText kNoHosts{u"无", u"None", u"なし", u"없음"};
// The leading dot and the trailing space let such parts be chained with a state word after each:
// this one with kDenied gives " · subprocess Denied".
inline constexpr LocalizedText kPermissionsProcess{u" · 子进程 ", u" · subprocess ",
                                                   u" · サブプロセス ", u" · 하위 프로세스 "};
inline constexpr LocalizedText kPermissionsAlerts{u" · 告警 ", u" · alerts ", u" · 警報 ",
                                                  u" · 경보 "};
inline constexpr LocalizedText kPermissionsOverlay{u" · 地图 ", u" · overlay ", u" · 地図 ",
                                                   u" · 지도 "};
inline constexpr LocalizedText kAllowed{u"允许", u"Allowed", u"許可", u"허용"};
inline constexpr LocalizedText kRequested{u"请求", u"Requested", u"要求", u"요청"};
inline constexpr LocalizedText kDenied{u"禁止", u"Denied", u"禁止", u"금지"};
inline constexpr LocalizedText kRefresh{u"立即刷新", u"Refresh now", u"今すぐ更新",
                                        u"지금 새로고침"};
inline constexpr LocalizedText kExport{u"导出 .vke", u"Export .vke", u".vke をエクスポート",
                                       u".vke 내보내기"};
inline constexpr LocalizedText kLogsTitle{u"最近日志", u"Recent logs", u"最近のログ", u"최근 로그"};
// "%1" is the total, while the 8 is written into all four texts. A view that lists another number
// of entries needs each of them changed.
inline constexpr LocalizedText kMoreLogs{u"共 %1 条，仅显示最近 8 条",
                                         u"%1 entries total, showing the latest 8",
                                         u"全 %1 件、最新 8 件を表示", u"총 %1건, 최근 8건만 표시"};

// The consent dialog, before a plugin may run a program or raise alerts.
inline constexpr LocalizedText kConsentTitle{u"允许插件权限", u"Allow plugin permissions",
                                             u"プラグインの権限を許可", u"플러그인 권한 허용"};
// Filled with the plugin's name, or its id if it has none; the lines below it in the dialog
// complete the sentence.
inline constexpr LocalizedText kConsentAsks{u"%1 请求：", u"%1 asks to:", u"%1 の要求：",
                                            u"%1의 요청:"};
// The command line is appended directly, so the spacing after the colon is part of the text.
inline constexpr LocalizedText kConsentProcess{u"运行程序：", u"Run a program: ",
                                               u"プログラムを実行：", u"프로그램 실행: "};
// Makes a whole line by itself, so unlike its neighbours it has no colon.
inline constexpr LocalizedText kConsentAlerts{u"触发警报", u"Raise alerts", u"警報を出す",
                                              u"경보 발령"};
inline constexpr LocalizedText kConsentEnvironment{
    u"读取环境变量：", u"Read environment variables: ", u"環境変数を読む：", u"환경 변수 읽기: "};
inline constexpr LocalizedText kConsentAllow{u"允许并启用", u"Allow and enable", u"許可して有効化",
                                             u"허용하고 사용"};

// The configuration form and the data preview.
inline constexpr LocalizedText kConfigTitle{u"配置", u"Configure", u"設定", u"설정"};
// The English "&" is stored plain here as well; the configuration form doubles it when it makes
// the button.
inline constexpr LocalizedText kConfigSave{u"保存并重启", u"Save & restart", u"保存して再起動",
                                           u"저장 후 재시작"};
inline constexpr LocalizedText kCopyLink{u"复制链接", u"Copy link", u"リンクをコピー",
                                         u"링크 복사"};
// The preview picks the language of this message when it builds the card, not at the click.
inline constexpr LocalizedText kLinkCopied{u"链接已复制到剪贴板", u"Link copied to clipboard",
                                           u"リンクをクリップボードにコピーしました",
                                           u"링크가 클립보드에 복사됨"};

}  // namespace varnek::plugin_page_texts
