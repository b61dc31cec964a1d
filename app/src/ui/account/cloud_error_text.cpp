/*
 * Turns the code of a failed action into a sentence in the reader's language by searching a
 * constant table. A row joins up to three codes to one text, and the first row holding the code
 * decides. The lookup cannot fail: a code without a row gets the unreachable text, so a new
 * service error reads that way until it has a row here.
 */
#include "ui/account/cloud_error_text.h"

#include <array>

#include "ui/account/cloud_center_texts.h"

namespace varnek {
namespace {

// Up to three codes that share a text; the unused ones are empty.
struct ErrorRow {
    // Slots left out of a row's braces become empty views. A fourth code for the same text needs a
    // larger array or a second row.
    std::array<QStringView, 3> codes;
    // Either written out in the row or taken from cloud_center_texts, where the wording is shared
    // with the page itself.
    LocalizedText text;
};

// The array's length is deduced from its elements, so a new row needs no count changed, but each
// has to be spelled ErrorRow{...} for the deduction to work.
const std::array kErrorRows{
    ErrorRow{{u"invalid_captcha"},
             {u"验证码错误或已过期，请使用新验证码。",
              u"The verification code was incorrect or expired. Use a new code.",
              u"認証コードが無効か期限切れです。新しいコードを使用してください。",
              u"인증 코드가 올바르지 않거나 만료되었습니다. 새 코드를 사용하세요."}},
    ErrorRow{{u"invalid_credentials_input"},
             {u"用户名用 3–32 个英文字母、数字或下划线。密码至少 12 个字符。",
              u"Use 3–32 letters, digits or underscores for the username and at least 12 "
              u"characters for the password.",
              u"ユーザー名は英数字または下線の3〜32文字、パスワードは12文字以上。",
              u"사용자 이름은 영문, 숫자 또는 밑줄 3~32자, 비밀번호는 12자 이상입니다."}},
    ErrorRow{{u"invalid_credentials"},
             {u"用户名或密码不正确，或该账户已停用。",
              u"The username or password is incorrect, or the account is disabled.",
              u"ユーザー名またはパスワードが違うか、アカウントが停止されています。",
              u"사용자 이름이나 비밀번호가 올바르지 않거나 계정이 비활성화되었습니다."}},
    ErrorRow{{u"invalid_factor"},
             {u"验证失败或已过期，请检查验证码或恢复码。",
              u"Verification failed or expired. Check the code or recovery code.",
              u"認証に失敗したか期限切れです。確認コードまたは復旧コードを確認してください。",
              u"인증에 실패했거나 만료되었습니다. 인증 코드 또는 복구 코드를 확인하세요."}},
    ErrorRow{{u"login_challenge_expired"},
             {u"本次验证已过期，请返回后重新登录。",
              u"This verification has expired. Go back and sign in again.",
              u"認証の有効期限が切れました。戻ってログインし直してください。",
              u"인증이 만료되었습니다. 돌아가 다시 로그인하세요."}},
    ErrorRow{{u"username_taken"},
             {u"这个用户名已被使用。", u"This username is already taken.",
              u"このユーザー名は使用されています。", u"이 사용자 이름은 이미 사용 중입니다."}},
    ErrorRow{{u"session_expired"},
             {u"登录已过期，请重新登录。", u"Session expired. Sign in again.",
              u"セッションが期限切れです。再度ログインしてください。",
              u"세션이 만료되었습니다. 다시 로그인하세요."}},
    ErrorRow{{u"session_storage_failed"},
             {u"登录成功，但此设备无法保存登录状态。",
              u"You\u2019re signed in, but this device couldn\u2019t save your session.",
              u"ログインしましたが、この端末ではログイン状態を保存できませんでした。",
              u"로그인했지만 이 기기에 로그인 상태를 저장하지 못했습니다."}},
    ErrorRow{{u"registration_closed"},
             {u"注册暂时关闭。", u"Registration is currently closed.",
              u"新規登録は現在停止中です。", u"가입이 일시 중지되었습니다."}},
    ErrorRow{{u"account_maintenance", u"account_disabled"},
             cloud_center_texts::kAccountsUnavailable},
    ErrorRow{{u"rate_limited"},
             {u"操作过于频繁，请稍后再试。", u"Too many attempts. Try again shortly.",
              u"試行回数が多すぎます。しばらくしてから再試行してください。",
              u"시도가 너무 많습니다. 잠시 후 다시 시도하세요."}},
    ErrorRow{{u"device_revoked", u"device_blocked", u"ip_blocked"},
             {u"此设备或网络的访问已受限。", u"Access from this device or network is restricted.",
              u"このデバイスまたはネットワークからのアクセスは制限されています。",
              u"이 기기 또는 네트워크의 접속이 제한되었습니다."}},
    ErrorRow{{u"settings_conflict"}, cloud_center_texts::kSettingsDiffer},
    ErrorRow{{u"backup_limit"},
             {u"每个账户最多保留 15 个备份。", u"Each account can keep up to 15 backups.",
              u"バックアップはアカウントにつき最大 15 件です。",
              u"계정당 백업을 최대 15개 저장할 수 있습니다."}},
    ErrorRow{
        {u"update_required"},
        {u"需要更新才能继续", u"Update required", u"更新が必要です", u"업데이트가 필요합니다"}},
    ErrorRow{{u"invalid_profile", u"avatar_invalid"},
             {u"请检查头像大小、昵称、简介和颜色格式。",
              u"Check the image size, nickname, bio, and color format.",
              u"画像サイズ、表示名、自己紹介、色の形式を確認してください。",
              u"이미지 크기, 닉네임, 소개 및 색상 형식을 확인하세요."}},
    // The service's certificate was refused: nothing was sent, and the user should know the
    // connection, not the service, is at fault.
    ErrorRow{{u"insecure_connection"},
             {u"无法安全连接到服务：其证书未被接受。",
              u"The service could not be reached securely: its certificate was not accepted.",
              u"サービスに安全に接続できませんでした。証明書が受け入れられませんでした。",
              u"서비스에 안전하게 연결할 수 없습니다. 인증서가 허용되지 않았습니다."}},
};

}  // namespace

// "device_blocked" matches the second slot of the row that starts with device_revoked and returns
// that row's text; "network" is in no row and falls through to the end.
QStringView cloudErrorText(QStringView code, TextLanguage language) {
    for (const ErrorRow& row : kErrorRows) {
        for (const QStringView known : row.codes) {
            // The whole code must match, case included, which keeps invalid_credentials apart from
            // invalid_credentials_input. Without the test for empty slots, an empty code would
            // equal the unused second slot of the first row and be reported as a wrong captcha.
            if (!known.isEmpty() && known == code) {
                return row.text.in(language);
            }
        }
    }
    return cloud_center_texts::kUnreachable.in(language);
}

}  // namespace varnek
