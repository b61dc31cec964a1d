/*
 * Defines the wording of the account dialogs as compile-time constants, one LocalizedText with
 * four literals per text. A flow picks the literal through LocalizedText::in with the language of
 * its context. The language is decided by position alone, so a swapped pair still compiles and
 * shows the wrong language. As inline constants they can be included from several source files
 * without duplicate definitions.
 */
#pragma once

#include "texts/localized_text.h"

// The texts of the account panel's dialog flows (two-step verification, devices, backups,
// deletion, profile editing), in the order Chinese, English, Japanese, Korean.
namespace varnek::account_security_texts {

inline constexpr LocalizedText kPassword{u"密码", u"Password", u"パスワード", u"비밀번호"};
// One label serves the code field when switching verification on, when switching it off and when
// deleting the account, so its wording has to fit all three.
inline constexpr LocalizedText kCode{u"验证码或恢复码", u"Authenticator or recovery code",
                                     u"認証コードまたは復旧コード", u"인증 코드 또는 복구 코드"};
// The flows show this after a backup is created, deleted or restored, and after a device is
// revoked or let in again.
inline constexpr LocalizedText kDone{u"已完成。", u"Done.", u"完了しました。", u"완료되었습니다."};

// Two-step verification.
inline constexpr LocalizedText kEnableTwoStep{u"启用两步验证", u"Enable two-step verification",
                                              u"2 段階認証を有効にする", u"2단계 인증 켜기"};
inline constexpr LocalizedText kDisableTwoStep{u"关闭两步验证", u"Disable two-step verification",
                                               u"2 段階認証を無効にする", u"2단계 인증 끄기"};
// The enabling flow appends a blank line and the key itself, so each translation must read well
// with the key below it.
inline constexpr LocalizedText kAddKeyHelp{
    u"在身份验证器中手动添加此密钥，使用基于时间的 6 位验证码。",
    u"Add this key to your authenticator and use its six-digit time-based code.",
    u"認証アプリにこのキーを手動で追加し、6 桁の時刻ベースのコードを使用してください。",
    u"인증 앱에 이 키를 추가하고 시간 기반 6자리 코드를 사용하세요."};
inline constexpr LocalizedText kRecoveryCodes{u"恢复码", u"Recovery codes", u"復旧コード",
                                              u"복구 코드"};
inline constexpr LocalizedText kRecoveryCodesHelp{
    u"请妥善保存。每个恢复码只能使用一次。", u"Store these safely. Each code can be used once.",
    u"安全な場所に保存してください。各コードは一度だけ使用できます。",
    u"안전한 곳에 보관하세요. 각 코드는 한 번만 사용할 수 있습니다."};
inline constexpr LocalizedText kCopy{u"复制", u"Copy", u"コピー", u"복사"};

// Devices.
inline constexpr LocalizedText kCurrentDevice{u"当前设备", u"Current device", u"この端末",
                                              u"현재 기기"};
// Offered for a device that is not revoked; its counterpart below is offered for one that is. The
// two never appear together.
inline constexpr LocalizedText kRevokeDevice{u"撤销设备", u"Revoke device", u"端末を取り消す",
                                             u"기기 승인 취소"};
inline constexpr LocalizedText kRestoreDevice{u"恢复设备", u"Restore device", u"端末を再許可する",
                                              u"기기 승인 복원"};

// Cloud backups.
inline constexpr LocalizedText kCreateBackup{u"创建备份", u"Create backup", u"バックアップを作成",
                                             u"백업 만들기"};
inline constexpr LocalizedText kBackupName{u"备份名称", u"Backup name", u"バックアップ名",
                                           u"백업 이름"};
// Shown as the first of two choices, with deletion second; the flow tells them apart by index, not
// by text.
inline constexpr LocalizedText kRestoreHere{u"恢复到本机", u"Restore to this device",
                                            u"この端末に復元", u"이 기기로 복원"};
inline constexpr LocalizedText kDeleteBackup{u"删除云端备份", u"Delete cloud backup",
                                             u"バックアップを削除", u"클라우드 백업 삭제"};

// Deletion.
inline constexpr LocalizedText kDeleteAccountHelp{
    u"将永久删除账户、同步数据和全部云备份。",
    u"This permanently deletes the account, synced settings, and all cloud backups.",
    u"アカウント、同期設定、クラウドバックアップを完全に削除します。",
    u"계정, 동기화 설정 및 모든 클라우드 백업을 영구 삭제합니다."};

// Profile editing.
inline constexpr LocalizedText kAvatar{u"头像", u"Avatar", u"プロフィール画像", u"프로필 사진"};
inline constexpr LocalizedText kChooseImage{u"选择图片", u"Choose image", u"画像を選択",
                                            u"이미지 선택"};
inline constexpr LocalizedText kRemoveAvatar{u"移除头像", u"Remove avatar", u"画像を削除",
                                             u"프로필 사진 제거"};
inline constexpr LocalizedText kNickname{u"昵称", u"Nickname", u"表示名", u"닉네임"};
inline constexpr LocalizedText kBio{u"个人简介", u"Bio", u"自己紹介", u"소개"};
// The format hint stays #RRGGBB in all four languages, because it describes the input and is not a
// translated word.
inline constexpr LocalizedText kProfileColor{u"个人颜色（#RRGGBB）", u"Profile color (#RRGGBB)",
                                             u"プロフィール色（#RRGGBB）", u"프로필 색상(#RRGGBB)"};

}  // namespace varnek::account_security_texts
