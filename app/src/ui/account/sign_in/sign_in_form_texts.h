/*
 * Holds the sign-in form's wording as compile-time constants, from which the form picks one
 * language when it runs. Some texts serve in several places, so a new wording shows in each:
 * kSignIn and kCreateAccount name the mode segments, the title and the main button, and
 * kPasswordRule is both the hint at registration and the note after a failed check. The limits
 * named in the rules are enforced by the form's code, not here.
 */
#pragma once

#include "texts/localized_text.h"

// The sign-in form's fixed texts, in the order Chinese, English, Japanese, Korean. A text
// around a number is split into what comes before and after it.
namespace varnek::sign_in_form_texts {

inline constexpr LocalizedText kSignIn{u"登录", u"Sign in", u"ログイン", u"로그인"};
inline constexpr LocalizedText kCreateAccount{u"注册", u"Create account", u"アカウントを作成",
                                              u"계정 만들기"};
inline constexpr LocalizedText kTwoStep{u"两步验证", u"Two-step verification", u"2 段階認証",
                                        u"2단계 인증"};

inline constexpr LocalizedText kTwoStepIntro{
    u"输入验证器应用中的验证码，也可以使用一个恢复码。",
    u"Enter a code from your authenticator app or use one of your recovery codes.",
    u"認証アプリのコード、またはリカバリーコードを入力してください。",
    u"인증 앱의 코드 또는 복구 코드 하나를 입력하세요."};
inline constexpr LocalizedText kRegisterIntro{
    u"创建Dovran防灾账号，在不同设备间使用和同步设置。",
    u"Create an account to use Dovran Razaze on your devices.",
    u"アカウントを作成して、複数の端末でDovran防災を利用できます。",
    u"계정을 만들어 여러 기기에서 Dovran 방재를 이용할 수 있습니다."};
inline constexpr LocalizedText kSignInIntro{
    u"登录后即可使用Dovran防灾并访问云端设置。",
    u"Sign in to use Dovran Razaze and access your cloud settings.",
    u"ログインすると、Dovran防災とクラウド設定を利用できます。",
    u"로그인하면 Dovran 방재와 클라우드 설정을 이용할 수 있습니다."};

inline constexpr LocalizedText kVerify{u"验证", u"Verify", u"確認", u"인증"};
inline constexpr LocalizedText kBackToSignIn{u"返回登录", u"Back to sign-in", u"ログインに戻る",
                                             u"로그인으로 돌아가기"};

inline constexpr LocalizedText kCodeLabel{u"验证码或恢复码", u"Authenticator or recovery code",
                                          u"認証コードまたは復旧コード",
                                          u"인증 코드 또는 복구 코드"};
inline constexpr LocalizedText kCodeRule{
    u"验证失败或已过期，请检查验证码或恢复码。",
    u"Verification failed or expired. Check the code or recovery code.",
    u"認証に失敗したか期限切れです。確認コードまたは復旧コードを確認してください。",
    u"인증에 실패했거나 만료되었습니다. 인증 코드 또는 복구 코드를 확인하세요."};

inline constexpr LocalizedText kUsername{u"用户名", u"Username", u"ユーザー名", u"사용자 이름"};
// The numbers and characters repeat the pattern in validUsername; change both together.
inline constexpr LocalizedText kUsernameRule{u"请输入 3–32 个英文字母、数字或下划线。",
                                             u"Use 3–32 letters, numbers or underscores.",
                                             u"英数字とアンダースコアで3〜32文字入力してください。",
                                             u"영문, 숫자 또는 밑줄로 3~32자를 입력하세요."};

inline constexpr LocalizedText kPassword{u"密码", u"Password", u"パスワード", u"비밀번호"};
// Puts kMinPasswordCodePoints and kMaxPasswordBytes into words. Bytes are named because characters
// alone would mislead: 86 characters of three bytes each make 258 and are too many.
inline constexpr LocalizedText kPasswordRule{
    u"密码至少 12 个字符，最多 256 个 UTF-8 字节。",
    u"Use at least 12 characters, up to 256 UTF-8 bytes.",
    u"パスワードは12文字以上、UTF-8で256バイト以下です。",
    u"비밀번호는 12자 이상, UTF-8 기준 256바이트 이하여야 합니다."};
// Names the action on offer, so it is shown while the password is hidden.
inline constexpr LocalizedText kShowPassword{u"显示密码", u"Show password", u"パスワードを表示",
                                             u"비밀번호 표시"};
inline constexpr LocalizedText kHidePassword{u"隐藏密码", u"Hide password", u"パスワードを非表示",
                                             u"비밀번호 숨기기"};

// Drawn inside the captcha box in place of the picture, and also the box's accessible name then.
inline constexpr LocalizedText kImageUnavailable{u"验证码图片暂不可用", u"Image unavailable",
                                                 u"認証画像を表示できません",
                                                 u"인증 이미지를 표시할 수 없습니다"};
// Both the caption of the captcha's input field and the accessible name of a picture on show.
inline constexpr LocalizedText kImageVerification{u"图片验证码", u"Image verification", u"画像認証",
                                                  u"이미지 인증"};
inline constexpr LocalizedText kReloadImage{u"重新获取验证码", u"Reload verification image",
                                            u"認証画像を再取得", u"인증 이미지 다시 받기"};
// The form joins this text, the number and kDigitsAfter with nothing between them, so blanks at
// the inner ends are part of the wording. Japanese has none there, and Korean has one just before
// the number.
inline constexpr LocalizedText kDigitsBefore{u"请输入图片中的 ", u"Enter the ", u"画像に表示された",
                                             u"이미지에 표시된 숫자 "};
inline constexpr LocalizedText kDigitsAfter{u" 位数字。", u" digits shown in the image.",
                                            u"桁の数字を入力してください。", u"자리를 입력하세요."};

inline constexpr LocalizedText kStaySignedIn{u"保持登录", u"Stay signed in", u"ログインを保持",
                                             u"로그인 상태 유지"};
// The label of choice 0, which takes no number.
inline constexpr LocalizedText kThisSessionOnly{u"仅本次运行", u"This session only",
                                                u"今回の起動中のみ", u"이번 실행 중에만"};
// Follows the number directly: 30 becomes "30 days" in English and "30일" in Korean.
inline constexpr LocalizedText kDaysAfter{u" 天", u" days", u" 日間", u"일"};

}  // namespace varnek::sign_in_form_texts
