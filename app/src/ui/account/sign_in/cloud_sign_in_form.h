#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "texts/localized_text.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnek {

class AccountActionRunner;
class CaptchaBox;
class ProviderScope;
class SegmentedControl;
struct CloudPolicy;

// The account page's form while nobody is signed in: sign-in, account creation while the
// policy allows it, and the second factor when the service asks for one, with an image
// captcha and the "stay signed in" choice. Fields are checked on the first submit and from
// then on while the user types; a refused password or name never leaves the program.
//
// The password and the second-factor code are read from their fields only when sent and are
// emptied as soon as they served; nothing of them is kept or logged here. The form lives as
// long as its page, so the last captcha, the user name and the choices survive a sign-in and
// a sign-out on the same page.
class CloudSignInForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultRememberDays = 30;
    static constexpr int kCaptchaHeight = 56;

    CloudSignInForm(ProviderScope& scope, AccountActionRunner& runner, QWidget* parent = nullptr);
    ~CloudSignInForm() override;

    // Fetches the first captcha when the page may: nobody is signed in, no captcha is shown,
    // nothing runs or failed, no second factor is pending and the service is ready for accounts.
    void loadInitialCaptcha();

    // Shows the state of the form again: the runner or the cloud state changed.
    void updateView();

private:
    struct CheckedField;

    bool registerMode() const;
    bool secondFactorStep() const { return m_challenge.has_value(); }
    bool hasCaptchaImage() const { return !m_captchaImage.isEmpty(); }

    void layOut();
    QWidget* makeField(CheckedField& field, QLineEdit* edit, const LocalizedText& label,
                       const QString& icon);
    void switchMode(bool registration);
    QCoro::Task<void> refreshCaptcha();
    void submit();
    QCoro::Task<void> authenticate(bool registration);
    // Checks one field and shows its rule's text under it when it fails.
    bool check(CheckedField& field);
    void showCheckedNotes();
    void setShowPassword(bool shown);
    QString text(const LocalizedText& localized) const;
    // Gives the field the keyboard focus as soon as it can take it: fields are disabled while
    // the action that wants them focused still runs.
    void focusWhenEnabled(QWidget* field);

    ProviderScope& m_scope;
    AccountActionRunner& m_runner;
    TextLanguage m_language;

    bool m_registerRequested = false;
    QByteArray m_captchaImage;
    QString m_captchaId;
    QString m_captchaCode;
    int m_captchaDigits = 5;
    QString m_username;
    bool m_showPassword = false;
    bool m_captchaLoading = false;
    bool m_validateWhileTyping = false;
    std::optional<QString> m_challenge;
    int m_rememberDays = kDefaultRememberDays;
    QWidget* m_focusWhenEnabled = nullptr;

    QLabel* m_headerIcon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_intro = nullptr;
    SegmentedControl* m_modeSelector = nullptr;
    QWidget* m_credentials = nullptr;
    QWidget* m_secondFactor = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QAction* m_eye = nullptr;
    CaptchaBox* m_captchaBox = nullptr;
    QPushButton* m_reloadCaptcha = nullptr;
    QLineEdit* m_captchaField = nullptr;
    QComboBox* m_remember = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_errorLine = nullptr;
    QPushButton* m_mainButton = nullptr;
    QPushButton* m_back = nullptr;

    std::unique_ptr<CheckedField> m_userCheck;
    std::unique_ptr<CheckedField> m_passwordCheck;
    std::unique_ptr<CheckedField> m_captchaCheck;
    std::unique_ptr<CheckedField> m_codeCheck;
};

}  // namespace varnek
