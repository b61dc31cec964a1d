/*
 * Holds the account page's wording as compile-time constants, one LocalizedText for each phrase
 * with its four languages side by side. A view picks one with in(language) when it builds or
 * updates a label. The languages are told apart by position alone, so a swapped pair still
 * compiles and shows the wrong language. Some phrases also serve as error texts in
 * cloudErrorText's table, so rewording them changes both places.
 */
#pragma once

#include "texts/localized_text.h"

// The account page's fixed texts outside the sign-in form, in the order Chinese, English,
// Japanese, Korean.
namespace varnek::cloud_center_texts {

// Both the heading inside the gate's screen and the title of the pushed route.
inline constexpr LocalizedText kTitle{u"账户与更新", u"Account & updates", u"アカウントと更新",
                                      u"계정 및 업데이트"};
// The page shows this only when it is the sign-in gate.
inline constexpr LocalizedText kRequiredHint{
    u"请登录或注册账号后继续。", u"Sign in or create an account to continue.",
    u"続けるにはログインするか、アカウントを作成してください。",
    u"계속하려면 로그인하거나 계정을 만드세요."};

// The update card; the program's version label follows.
inline constexpr LocalizedText kCurrentVersion{u"当前版本 ", u"Current version ",
                                               u"現在のバージョン ", u"현재 버전 "};
// The space at the end belongs to the text in all four languages, as in kCurrentVersion: it
// separates the words from what is put after them.
inline constexpr LocalizedText kUpdateAvailable{u"有新版本 ", u"Update available: ",
                                                u"新しいバージョン ", u"새 버전 "};
inline constexpr LocalizedText kNoUpdate{u"暂无新版本", u"No update available",
                                         u"新しい更新はありません", u"새 업데이트가 없습니다"};
// The gate's notice while offline, and also cloudErrorText's answer to any code it does not know,
// so the wording has to fit failures of many kinds.
inline constexpr LocalizedText kUnreachable{
    u"无法连接服务，请稍后重试。", u"Unable to reach the service. Try again later.",
    u"サービスに接続できません。後でもう一度お試しください。",
    u"서비스에 연결할 수 없습니다. 나중에 다시 시도하세요."};
inline constexpr LocalizedText kCheckForUpdates{u"检查更新", u"Check for updates", u"更新を確認",
                                                u"업데이트 확인"};
inline constexpr LocalizedText kOpenDownload{u"打开下载", u"Open download", u"ダウンロードを開く",
                                             u"다운로드 열기"};

// The account section when it cannot be used.
inline constexpr LocalizedText kAccountsUnavailable{
    u"账户服务暂不可用。", u"Accounts are currently unavailable.",
    u"アカウントサービスは現在利用できません。", u"계정 서비스를 이용할 수 없습니다."};
// The button on the page's notice row, which refreshes the cloud state.
inline constexpr LocalizedText kRetry{u"重试", u"Retry", u"再試行", u"다시 시도"};

// The account panel.
inline constexpr LocalizedText kEditProfile{u"编辑个人资料", u"Edit profile", u"プロフィールを編集",
                                            u"프로필 편집"};
inline constexpr LocalizedText kTwoStep{u"两步验证", u"Two-step verification", u"2 段階認証",
                                        u"2단계 인증"};
inline constexpr LocalizedText kEnabled{u"已启用", u"Enabled", u"有効", u"활성화됨"};
inline constexpr LocalizedText kDisabled{u"已停用", u"Disabled", u"無効", u"비활성화됨"};
inline constexpr LocalizedText kDevices{u"登录设备", u"Signed-in devices", u"ログイン端末",
                                        u"로그인 기기"};
inline constexpr LocalizedText kSyncSettings{u"设置同步", u"Sync settings", u"設定を同期",
                                             u"설정 동기화"};
inline constexpr LocalizedText kAutomaticSync{u"自动设置同步", u"Automatic settings sync",
                                              u"設定の自動同期", u"자동 설정 동기화"};
// Also the error text for settings_conflict. The Chinese wording quotes the label in
// kSyncSettings, so a change there needs one here.
inline constexpr LocalizedText kSettingsDiffer{
    u"本地设置与云端设置不一致，点按「设置同步」处理。",
    u"Local and cloud settings differ. Open Settings sync to resolve it.",
    u"端末とクラウドの設定が異なります。「設定の同期」から選択できます。",
    u"기기와 클라우드의 설정이 다릅니다. 설정 동기화에서 선택할 수 있습니다."};
inline constexpr LocalizedText kCloudBackups{u"设置云备份", u"Cloud backups",
                                             u"設定のクラウドバックアップ", u"설정 클라우드 백업"};
inline constexpr LocalizedText kAutomaticBackups{u"自动设置备份", u"Automatic settings backups",
                                                 u"設定の自動バックアップ", u"자동 설정 백업"};
inline constexpr LocalizedText kSignOut{u"退出登录", u"Sign out", u"ログアウト", u"로그아웃"};
inline constexpr LocalizedText kDeleteAccount{u"删除账户", u"Delete account", u"アカウントを削除",
                                              u"계정 삭제"};
inline constexpr LocalizedText kSettingsMatch{
    u"本地设置与云端设置一致。", u"Local and cloud settings match.",
    u"この端末とクラウドの設定は一致しています。", u"이 기기와 클라우드의 설정이 일치합니다."};

// The dialogs.
inline constexpr LocalizedText kCancel{u"取消", u"Cancel", u"キャンセル", u"취소"};
// Each language fills its own slot even where two are spelled alike, as English and Japanese are
// here.
inline constexpr LocalizedText kOk{u"确定", u"OK", u"OK", u"확인"};

}  // namespace varnek::cloud_center_texts
