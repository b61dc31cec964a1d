#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnek {

class ProviderScope;

// The account page. With `required` it is the sign-in screen of the sign-in
// gate: a form that signs a user in, or creates an account while the service
// allows registration, with an image captcha, the "stay signed in" choice and
// the second-step code when the service asks for one. A failure shows the
// service's error code.
class CloudCenterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultRememberDays = 30;

    CloudCenterPage(ProviderScope& scope, bool required, QWidget* parent = nullptr);
    ~CloudCenterPage() override;

    bool required() const { return m_required; }

private:
    void layOut();
    void updateView();
    void loadInitialCaptcha();
    QCoro::Task<void> refreshCaptcha();
    QCoro::Task<void> submit(bool registration);
    QCoro::Task<void> authenticate(bool registration);
    void backToSignIn();

    ProviderScope& m_scope;
    bool m_required;
    bool m_busy = false;
    bool m_captchaLoading = false;
    QString m_captchaId;
    QByteArray m_captchaImage;
    std::optional<QString> m_challenge;
    std::optional<QString> m_error;

    QLabel* m_title = nullptr;
    QLabel* m_maintenance = nullptr;
    QWidget* m_credentials = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_captchaPicture = nullptr;
    QPushButton* m_reloadCaptcha = nullptr;
    QLineEdit* m_captchaCode = nullptr;
    QComboBox* m_rememberDays = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_register = nullptr;
    QWidget* m_secondStep = nullptr;
    QLineEdit* m_code = nullptr;
    QPushButton* m_verify = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_errorLine = nullptr;
};

namespace cloud_center_page {

// Opens the account and updates page over the current route of context's page stack, with a
// back arrow (and Esc) that closes it; does nothing for a view outside any page stack.
void openCloudCenter(QWidget& context, ProviderScope& scope);

}  // namespace cloud_center_page

}  // namespace varnek
