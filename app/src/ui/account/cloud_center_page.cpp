#include "ui/account/cloud_center_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "io/bounded_image.h"
#include "async/unawaited_task.h"
#include "services/cloud/cloud_error.h"
#include "state/sources/cloud_providers.h"
#include "texts/localized_text.h"
#include "theme/scaled_font.h"
#include "ui/language/view_language.h"
#include "ui/language/view_texts.h"
#include "ui/layout/page_stack.h"
#include "ui/pages/pushed_page.h"

namespace varnek {

namespace {

constexpr int kCaptchaHeight = 56;
// Captchas are a strip of a few characters; anything larger is no captcha of the service.
constexpr int kMaxCaptchaSide = 1'024;
constexpr int kRememberChoices[] = {0, 1, 7, 30, 90};

constexpr char kInsecureConnection[] = "insecure_connection";

// The code a failure shows: the service's own code, "network" for anything else
// that kept the request from being answered.
QString errorCode(const std::exception& error) {
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error)) {
        return cloud->error;
    }
    return QStringLiteral("network");
}

}  // namespace

CloudCenterPage::CloudCenterPage(ProviderScope& scope, bool required, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_required(required) {
    setObjectName(QStringLiteral("cloudCenterPage"));
    layOut();
    m_scope.listen(cloudProvider, this, [this](const auto&) {
        updateView();
        if (m_required) {
            loadInitialCaptcha();
        }
    });
    updateView();
    // After the first frame, as the page would when it opens.
    QTimer::singleShot(0, this, [this] { loadInitialCaptcha(); });
}

CloudCenterPage::~CloudCenterPage() = default;

void CloudCenterPage::layOut() {
    const auto texts = viewTexts(parentWidget());
    auto* outer = new QVBoxLayout(this);
    auto* card = new QWidget(this);
    card->setMaximumWidth(420);
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(card);

    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = m_title->font();
    titleFont = scaledFont(titleFont, 1.5);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    m_maintenance = new QLabel(texts->accountMaintenance(), card);
    m_maintenance->setObjectName(QStringLiteral("maintenance"));
    m_maintenance->setWordWrap(true);
    column->addWidget(m_maintenance);

    m_credentials = new QWidget(card);
    auto* form = new QFormLayout(m_credentials);
    form->setContentsMargins(0, 0, 0, 0);
    m_user = new QLineEdit(m_credentials);
    m_user->setObjectName(QStringLiteral("user"));
    form->addRow(texts->accountUserName(), m_user);
    m_password = new QLineEdit(m_credentials);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(texts->accountPassword(), m_password);

    auto* captchaRow = new QHBoxLayout;
    m_captchaPicture = new QLabel(m_credentials);
    m_captchaPicture->setObjectName(QStringLiteral("captchaPicture"));
    m_captchaPicture->setFixedHeight(kCaptchaHeight);
    m_captchaPicture->setAlignment(Qt::AlignCenter);
    captchaRow->addWidget(m_captchaPicture, 1);
    m_reloadCaptcha = new QPushButton(texts->accountNewCaptcha(), m_credentials);
    m_reloadCaptcha->setObjectName(QStringLiteral("reloadCaptcha"));
    connect(m_reloadCaptcha, &QPushButton::clicked, this, [this] {
        m_error.reset();
        startUnawaited(QStringLiteral("captcha"), refreshCaptcha());
    });
    captchaRow->addWidget(m_reloadCaptcha);
    form->addRow(captchaRow);
    m_captchaCode = new QLineEdit(m_credentials);
    m_captchaCode->setObjectName(QStringLiteral("captchaCode"));
    m_captchaCode->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_captchaCode));
    connect(m_captchaCode, &QLineEdit::returnPressed, this,
            [this] { startUnawaited(QStringLiteral("sign-in"), submit(false)); });
    form->addRow(texts->accountCaptchaCode(), m_captchaCode);

    m_rememberDays = new QComboBox(m_credentials);
    m_rememberDays->setObjectName(QStringLiteral("rememberDays"));
    for (const int days : kRememberChoices) {
        m_rememberDays->addItem(
            days == 0 ? texts->accountThisSessionOnly() : texts->accountDays(QString::number(days)),
            days);
    }
    m_rememberDays->setCurrentIndex(m_rememberDays->findData(kDefaultRememberDays));
    form->addRow(texts->accountStaySignedIn(), m_rememberDays);
    column->addWidget(m_credentials);

    m_secondStep = new QWidget(card);
    auto* secondForm = new QFormLayout(m_secondStep);
    secondForm->setContentsMargins(0, 0, 0, 0);
    m_code = new QLineEdit(m_secondStep);
    m_code->setObjectName(QStringLiteral("secondStepCode"));
    connect(m_code, &QLineEdit::returnPressed, this,
            [this] { startUnawaited(QStringLiteral("sign-in"), submit(false)); });
    secondForm->addRow(texts->accountTwoStepCode(), m_code);
    column->addWidget(m_secondStep);

    m_errorLine = new QLabel(card);
    m_errorLine->setObjectName(QStringLiteral("error"));
    m_errorLine->setWordWrap(true);
    column->addWidget(m_errorLine);

    auto* buttons = new QHBoxLayout;
    m_signIn = new QPushButton(texts->accountSignIn(), card);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setDefault(true);
    connect(m_signIn, &QPushButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("sign-in"), submit(false)); });
    buttons->addWidget(m_signIn);
    m_register = new QPushButton(texts->accountRegister(), card);
    m_register->setObjectName(QStringLiteral("register"));
    connect(m_register, &QPushButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("sign-in"), submit(true)); });
    buttons->addWidget(m_register);
    m_verify = new QPushButton(texts->accountVerify(), card);
    m_verify->setObjectName(QStringLiteral("verify"));
    connect(m_verify, &QPushButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("sign-in"), submit(false)); });
    buttons->addWidget(m_verify);
    m_back = new QPushButton(texts->accountBackToSignIn(), card);
    m_back->setObjectName(QStringLiteral("backToSignIn"));
    m_back->setFlat(true);
    connect(m_back, &QPushButton::clicked, this, [this] { backToSignIn(); });
    buttons->addWidget(m_back);
    column->addLayout(buttons);
}

void CloudCenterPage::updateView() {
    const auto texts = viewTexts(this);
    const CloudState& cloud = *m_scope.watch(cloudProvider);
    const CloudPolicy& policy = cloud.policy;
    const bool secondStep = m_challenge.has_value();
    const bool maintenance = policy.accountMaintenance && !secondStep;
    m_title->setText(secondStep ? texts->accountTwoStepTitle() : texts->accountSignIn());
    m_maintenance->setVisible(maintenance);
    m_credentials->setVisible(!secondStep && !maintenance);
    m_secondStep->setVisible(secondStep);
    m_signIn->setVisible(!secondStep && !maintenance);
    m_register->setVisible(!secondStep && !maintenance && policy.registrationEnabled);
    m_verify->setVisible(secondStep);
    m_back->setVisible(secondStep);

    const bool hasImage = !m_captchaImage.isEmpty();
    // The service itself is out of reach then, not the image: the error line says why.
    const bool insecure = cloud.insecure || m_error == QLatin1String(kInsecureConnection);
    if (m_captchaLoading) {
        m_captchaPicture->setText(QStringLiteral("…"));
    } else if (!hasImage) {
        m_captchaPicture->setText(insecure ? QString() : texts->accountCaptchaUnavailable());
    } else {
        const QImage image =
            bounded_image::decode(m_captchaImage, kMaxCaptchaSide).value_or(QImage());
        m_captchaPicture->setPixmap(
            QPixmap::fromImage(image).scaledToHeight(kCaptchaHeight, Qt::SmoothTransformation));
    }
    for (QWidget* field :
         {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
          static_cast<QWidget*>(m_rememberDays), static_cast<QWidget*>(m_reloadCaptcha),
          static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_back)}) {
        field->setEnabled(!m_busy);
    }
    m_captchaCode->setEnabled(!m_captchaLoading && (!m_busy || hasImage));
    m_signIn->setEnabled(!m_busy && hasImage);
    m_register->setEnabled(!m_busy && hasImage);
    m_verify->setEnabled(!m_busy);
    m_errorLine->setVisible(m_error.has_value() || insecure);
    m_errorLine->setText(insecure  ? texts->accountInsecureConnection()
                         : m_error ? texts->accountFailed(*m_error)
                                   : QString());
}

void CloudCenterPage::loadInitialCaptcha() {
    const CloudState& cloud = *m_scope.watch(cloudProvider);
    if (m_scope.watch(cloudAccountProvider)->has_value() || !m_captchaImage.isEmpty() || m_busy ||
        m_captchaLoading || m_error || m_challenge || !cloud.online ||
        !cloud.policy.allows(QStringLiteral("account")) || cloud.policy.accountMaintenance) {
        return;
    }
    startUnawaited(QStringLiteral("captcha"), refreshCaptcha());
}

QCoro::Task<void> CloudCenterPage::refreshCaptcha() {
    const AliveGuard alive(this);
    m_captchaLoading = true;
    m_captchaId.clear();
    m_captchaImage.clear();
    m_captchaCode->clear();
    updateView();
    try {
        const nlohmann::json answer = co_await m_scope.read(cloudAccountProvider).captcha();
        if (!alive) {
            co_return;
        }
        const auto image = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(answer.at("image").get<std::string>()),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!image) {
            throw CloudError(QStringLiteral("network"));
        }
        m_captchaId = QString::fromStdString(answer.at("id").get<std::string>());
        const auto digits = answer.find("digits");
        const int length = digits != answer.end() && *digits == 6 ? 6 : 5;
        m_captchaCode->setMaxLength(length);
        m_captchaImage = *image;
    } catch (const std::exception& error) {
        if (alive) {
            m_error = errorCode(error);
        }
    }
    if (alive) {
        m_captchaLoading = false;
        updateView();
    }
}

QCoro::Task<void> CloudCenterPage::submit(bool registration) {
    if (m_busy || (!m_challenge && m_captchaImage.isEmpty())) {
        co_return;
    }
    const AliveGuard alive(this);
    m_busy = true;
    m_error.reset();
    updateView();
    co_await authenticate(registration);
    if (alive) {
        m_busy = false;
        updateView();
    }
}

QCoro::Task<void> CloudCenterPage::authenticate(bool registration) {
    const AliveGuard alive(this);
    CloudAccount& account = m_scope.read(cloudAccountProvider);
    const int rememberDays = m_rememberDays->currentData().toInt();
    try {
        if (m_challenge) {
            // Arguments of an awaited call are named: GCC 12 may destroy a temporary twice there.
            const QString challenge = *m_challenge;
            const QString code = m_code->text().trimmed();
            co_await account.verifyLogin(challenge, code, rememberDays);
            if (alive) {
                m_challenge.reset();
                m_code->clear();
            }
            co_return;
        }
        const QString user = m_user->text().trimmed();
        const QString password = m_password->text();
        const QString captchaId = m_captchaId;
        const QString captchaCode = m_captchaCode->text();
        const bool registering =
            registration && m_scope.watch(cloudProvider)->policy.registrationEnabled;
        const std::optional<QString> challenge = co_await account.authenticate(
            user, password, captchaId, captchaCode, rememberDays, registering);
        if (!alive) {
            co_return;
        }
        m_password->clear();
        if (challenge) {
            m_challenge = challenge;
            m_captchaCode->clear();
        }
    } catch (const std::exception& error) {
        if (!alive) {
            co_return;
        }
        m_error = errorCode(error);
    }
    // A refused sign-in used up its captcha: a new one, ready for the next try.
    if (alive && m_error && !m_challenge && *m_error != QLatin1String("session_storage_failed")) {
        const std::optional<QString> shown = m_error;
        co_await refreshCaptcha();
        if (alive) {
            m_error = shown;
            m_captchaCode->setFocus();
        }
    }
}

void CloudCenterPage::backToSignIn() {
    if (m_busy) {
        return;
    }
    m_challenge.reset();
    m_error.reset();
    m_code->clear();
    m_password->clear();
    startUnawaited(QStringLiteral("captcha"), refreshCaptcha());
}

namespace cloud_center_page {

namespace {

constexpr LocalizedText kAccountTitle{u"账户与更新", u"Account & updates", u"アカウントと更新",
                                      u"계정 및 업데이트"};

}  // namespace

void openCloudCenter(QWidget& context, ProviderScope& scope) {
    PageStack* stack = PageStack::of(&context);
    if (stack == nullptr) {
        return;
    }
    auto page = std::make_unique<PushedPage>(kAccountTitle.in(viewLanguage(context)).toString(),
                                             std::make_unique<CloudCenterPage>(scope, false),
                                             [stack] { stack->pop(); });
    page->setObjectName(QStringLiteral("cloudCenterRoute"));
    pushClosableOnEscape(*stack, std::move(page));
}

}  // namespace cloud_center_page

}  // namespace varnek
