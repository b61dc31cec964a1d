/*
 * Runs signing in, creating an account and the second-factor step in a single form. Typed input is
 * checked by submit, which hands authenticate to the runner; the runner also supplies the busy
 * state and the error code. updateView derives texts, visibility and enabled states from the
 * members, the runner and the cloud state, so a change of these shows once it has run. Whether
 * m_challenge holds a value decides between the credentials and the second factor. Credentials
 * can't be sent without a captcha image, which refreshCaptcha fetches first and again after a
 * refusal.
 */
#include "ui/account/sign_in/cloud_sign_in_form.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_encoding.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "theme/material_icons.h"
#include "theme/scaled_font.h"
#include "ui/account/account_action_runner.h"
#include "ui/account/account_card.h"
#include "ui/account/cloud_error_text.h"
#include "ui/account/sign_in/captcha_box.h"
#include "ui/account/sign_in/sign_in_form_texts.h"
#include "ui/detail/segmented_control.h"
#include "ui/language/view_language.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace form_texts = sign_in_form_texts;

namespace {

// Days, with 0 for this session only. The default of 30 has to stay in the list, because findData
// looks it up and would give -1 otherwise, leaving nothing selected.
constexpr int kRememberChoices[] = {0, 1, 7, 30, 90};
constexpr int kMinPasswordCodePoints = 12;
constexpr int kMaxPasswordBytes = 256;
constexpr int kFormHeaderTile = 40;
// The mode selector's segments.
constexpr int kSignInSegment = 0;
// Both values are positions in the list of texts that layOut gives the selector, so the list and
// these constants must change together.
constexpr int kRegisterSegment = 1;

// Blanks around the name are accepted because authenticate trims it before sending; a blank inside
// it fails the rule.
bool validUsername(const QString& text) {
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9_]{3,32}$"));
    return rule.match(text.trimmed()).hasMatch();
}

// Counted as typed: a password is never trimmed or otherwise changed.
bool validPassword(const QString& text) {
    // The two limits use different units. The minimum counts code points, so an emoji stored as a
    // surrogate pair is one character, not two; the maximum counts UTF-8 bytes, so 100 Chinese
    // characters of three bytes each make 300 and fail.
    return text.toUcs4().size() >= kMinPasswordCodePoints &&
           text.toUtf8().size() <= kMaxPasswordBytes;
}

}  // namespace

// A field with its rule and the note under it: the hint, or the rule's text once it failed.
struct CloudSignInForm::CheckedField {
    // makeField fills in these two pointers; layOut sets the functions afterwards.
    QLineEdit* edit = nullptr;
    QLabel* note = nullptr;
    // passes and ruleText are called without a test for empty, so each field must have both before
    // its first check. hint may stay empty, which showCheckedNotes takes as no hint.
    std::function<bool()> passes;
    std::function<QString()> ruleText;
    std::function<QString()> hint;
    bool failed = false;
};

CloudSignInForm::CloudSignInForm(ProviderScope& scope, AccountActionRunner& runner, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_runner(runner),
      m_language(viewLanguage(parent != nullptr ? *parent : *this)) {
    setObjectName(QStringLiteral("signInForm"));
    // The widgets must exist first: updateView dereferences them.
    layOut();
    updateView();
}

// Defined here, where CheckedField is complete; the unique_ptr members could not delete the type
// that the header merely declares.
CloudSignInForm::~CloudSignInForm() = default;

QString CloudSignInForm::text(const LocalizedText& localized) const {
    return localized.in(m_language).toString();
}

// The user's request and the policy are kept apart. If registration is turned off, the form falls
// back to signing in, and the request counts again should the policy allow it later.
bool CloudSignInForm::registerMode() const {
    return m_registerRequested && m_scope.watch(cloudProvider)->policy.registrationEnabled;
}

// Wraps the edit in a box with a caption above and a note below, and records edit and note in the
// field. The handler at the end keeps a reference to the field, so the CheckedField must stay at
// its address; layOut allocates them on the heap for the form to own.
QWidget* CloudSignInForm::makeField(CheckedField& field, QLineEdit* edit,
                                    const LocalizedText& label, const QString& icon) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(text(label), box);
    caption->setBuddy(edit);
    column->addWidget(caption);
    edit->setParent(box);
    edit->setAccessibleName(text(label));
    edit->addAction(material_icons::icon(icon, 18, edit->palette().color(QPalette::Text)),
                    QLineEdit::LeadingPosition);
    column->addWidget(edit);
    field.edit = edit;
    field.note = new QLabel(box);
    // Derived from the edit's name, so callers set that before calling: "user" gives "userNote".
    field.note->setObjectName(edit->objectName() + QStringLiteral("Note"));
    field.note->setWordWrap(true);
    column->addWidget(field.note);
    // Qt runs slots in the order they were connected. A caller whose rule reads a member rather
    // than the edit must connect the handler that stores the text before it calls makeField, or
    // the rule would judge the previous text.
    connect(edit, &QLineEdit::textChanged, this, [this, &field] {
        if (m_validateWhileTyping) {
            check(field);
        }
    });
    return box;
}

void CloudSignInForm::layOut() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AccountCard(this);
    outer->addWidget(card);
    QVBoxLayout* column = card->column();
    const auto theme = viewTheme(parentWidget() != nullptr ? *parentWidget() : *this);

    auto* header = new QHBoxLayout;
    m_headerIcon = new QLabel(card);
    m_headerIcon->setFixedSize(kFormHeaderTile, kFormHeaderTile);
    m_headerIcon->setAlignment(Qt::AlignCenter);
    m_headerIcon->setAutoFillBackground(true);
    QPalette tile = m_headerIcon->palette();
    tile.setColor(QPalette::Window, theme->colors.primaryContainer);
    m_headerIcon->setPalette(tile);
    header->addWidget(m_headerIcon);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setFont(theme->text[TextRole::headlineSmall].font);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    m_intro = new QLabel(card);
    m_intro->setObjectName(QStringLiteral("intro"));
    m_intro->setWordWrap(true);
    setTextInk(m_intro, theme->colors.onSurfaceVariant);
    column->addWidget(m_intro);

    m_modeSelector =
        new SegmentedControl({text(form_texts::kSignIn), text(form_texts::kCreateAccount)}, card);
    m_modeSelector->setObjectName(QStringLiteral("modeSelector"));
    m_modeSelector->segment(kSignInSegment)->setObjectName(QStringLiteral("signInMode"));
    m_modeSelector->segment(kRegisterSegment)->setObjectName(QStringLiteral("registerMode"));
    connect(m_modeSelector, &SegmentedControl::picked, this,
            [this](int index) { switchMode(index == kRegisterSegment); });
    column->addWidget(m_modeSelector);

    // Made before the makeField calls below, which take them by reference.
    m_userCheck = std::make_unique<CheckedField>();
    m_passwordCheck = std::make_unique<CheckedField>();
    m_captchaCheck = std::make_unique<CheckedField>();
    m_codeCheck = std::make_unique<CheckedField>();

    m_credentials = new QWidget(card);
    auto* fields = new QVBoxLayout(m_credentials);
    fields->setContentsMargins(0, 0, 0, 0);
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("user"));
    // Stored before the field's rule looks at it.
    connect(m_user, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_username = typed; });
    fields->addWidget(
        makeField(*m_userCheck, m_user, form_texts::kUsername, QStringLiteral("person")));
    m_userCheck->passes = [this] { return validUsername(m_username); };
    m_userCheck->ruleText = [this] { return text(form_texts::kUsernameRule); };
    // Enter moves from the name to the password and on to the captcha; among the fields, just the
    // captcha and the second-factor code submit.
    connect(m_user, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });

    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                    Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    fields->addWidget(
        makeField(*m_passwordCheck, m_password, form_texts::kPassword, QStringLiteral("lock")));
    m_passwordCheck->passes = [this] { return validPassword(m_password->text()); };
    m_passwordCheck->ruleText = [this] { return text(form_texts::kPasswordRule); };
    // When an account is created the rule is shown in advance; at sign-in it appears only after a
    // failed check.
    m_passwordCheck->hint = [this] {
        return registerMode() ? text(form_texts::kPasswordRule) : QString();
    };
    m_eye = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("showPassword"));
    connect(m_eye, &QAction::triggered, this, [this] {
        if (!m_runner.busy()) {
            setShowPassword(!m_showPassword);
        }
    });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { m_captchaField->setFocus(); });

    auto* captchaRow = new QHBoxLayout;
    m_captchaBox = new CaptchaBox(m_scope.read(clockProvider).get(), kCaptchaHeight, card);
    m_captchaBox->setObjectName(QStringLiteral("captchaPicture"));
    captchaRow->addWidget(m_captchaBox, 1);
    m_reloadCaptcha = new QPushButton(m_credentials);
    m_reloadCaptcha->setObjectName(QStringLiteral("reloadCaptcha"));
    m_reloadCaptcha->setIcon(material_icons::icon(
        QStringLiteral("refresh"), 20, m_reloadCaptcha->palette().color(QPalette::ButtonText)));
    m_reloadCaptcha->setToolTip(text(form_texts::kReloadImage));
    m_reloadCaptcha->setAccessibleName(text(form_texts::kReloadImage));
    m_reloadCaptcha->setFixedHeight(kCaptchaHeight);
    connect(m_reloadCaptcha, &QPushButton::clicked, this,
            [this] { m_runner.run([this] { return refreshCaptcha(); }); });
    captchaRow->addWidget(m_reloadCaptcha);
    fields->addLayout(captchaRow);

    m_captchaField = new QLineEdit;
    m_captchaField->setObjectName(QStringLiteral("captchaCode"));
    m_captchaField->setInputMethodHints(Qt::ImhDigitsOnly);
    // The validator keeps anything but digits from being typed, and updateView caps the length, so
    // the rule below only has to compare sizes. The empty text matches too, so the field can be
    // emptied.
    m_captchaField->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), m_captchaField));
    connect(m_captchaField, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_captchaCode = typed; });
    fields->addWidget(makeField(*m_captchaCheck, m_captchaField, form_texts::kImageVerification,
                                QStringLiteral("pin")));
    m_captchaCheck->passes = [this] { return m_captchaCode.size() == m_captchaDigits; };
    // With five digits the English hint reads "Enter the 5 digits shown in the image."
    m_captchaCheck->hint = [this] {
        return text(form_texts::kDigitsBefore) + QString::number(m_captchaDigits) +
               text(form_texts::kDigitsAfter);
    };
    // This copies the function, so hint must be set by now. Both read m_captchaDigits when called
    // and so follow a captcha of another length.
    m_captchaCheck->ruleText = m_captchaCheck->hint;
    connect(m_captchaField, &QLineEdit::returnPressed, this, [this] { submit(); });

    auto* rememberLabel = new QLabel(text(form_texts::kStaySignedIn), m_credentials);
    fields->addWidget(rememberLabel);
    m_remember = new QComboBox(m_credentials);
    m_remember->setObjectName(QStringLiteral("rememberDays"));
    m_remember->setAccessibleName(text(form_texts::kStaySignedIn));
    rememberLabel->setBuddy(m_remember);
    for (const int days : kRememberChoices) {
        m_remember->addItem(days == 0 ? text(form_texts::kThisSessionOnly)
                                      : QString::number(days) + text(form_texts::kDaysAfter),
                            days);
    }
    m_remember->setCurrentIndex(m_remember->findData(m_rememberDays));
    // activated is sent for a choice by the user, not for setCurrentIndex, so the selection that
    // updateView restores does not come back through here.
    connect(m_remember, &QComboBox::activated, this,
            [this](int index) { m_rememberDays = m_remember->itemData(index).toInt(); });
    fields->addWidget(m_remember);
    column->addWidget(m_credentials);

    m_secondFactor = new QWidget(card);
    auto* secondColumn = new QVBoxLayout(m_secondFactor);
    secondColumn->setContentsMargins(0, 0, 0, 0);
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("secondFactorCode"));
    m_code->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    secondColumn->addWidget(
        makeField(*m_codeCheck, m_code, form_texts::kCodeLabel, QStringLiteral("security")));
    // Only blank input fails. Authenticator codes and recovery codes share this field, so no
    // format or length is demanded.
    m_codeCheck->passes = [this] { return !m_code->text().trimmed().isEmpty(); };
    m_codeCheck->ruleText = [this] { return text(form_texts::kCodeRule); };
    connect(m_code, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(m_secondFactor);

    m_errorLine = new QLabel(card);
    m_errorLine->setObjectName(QStringLiteral("formError"));
    m_errorLine->setWordWrap(true);
    setTextInk(m_errorLine, theme->colors.error);
    column->addWidget(m_errorLine);

    m_mainButton = new QPushButton(card);
    m_mainButton->setObjectName(QStringLiteral("submit"));
    QPalette filled = m_mainButton->palette();
    filled.setColor(QPalette::Button, theme->colors.primary);
    filled.setColor(QPalette::ButtonText, theme->colors.onPrimary);
    m_mainButton->setPalette(filled);
    connect(m_mainButton, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_mainButton);
    m_back = new QPushButton(text(form_texts::kBackToSignIn), card);
    m_back->setObjectName(QStringLiteral("backToSignIn"));
    m_back->setFlat(true);
    connect(m_back, &QPushButton::clicked, this, [this] { switchMode(false); });
    column->addWidget(m_back);

    // Tab follows the column, whatever order the widgets were made in.
    QWidget* order[] = {m_modeSelector->segment(kSignInSegment),
                        m_modeSelector->segment(kRegisterSegment),
                        m_user,
                        m_password,
                        m_reloadCaptcha,
                        m_captchaField,
                        m_remember,
                        m_code,
                        m_mainButton,
                        m_back};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // Gives the eye action its first icon and text and the password field its hidden mode, so both
    // must have been made.
    setShowPassword(false);
}

void CloudSignInForm::setShowPassword(bool shown) {
    m_showPassword = shown;
    m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // Text and icon name what the next click does, not the present state: a visible password gets
    // "Hide password".
    const QString tip = text(shown ? form_texts::kHidePassword : form_texts::kShowPassword);
    m_eye->setIcon(material_icons::icon(
        shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), 18,
        m_password->palette().color(QPalette::Text)));
    m_eye->setToolTip(tip);
    m_eye->setText(tip);
}

void CloudSignInForm::updateView() {
    const auto theme = viewTheme(*this);
    const bool busy = m_runner.busy();
    const bool second = secondFactorStep();
    const bool registration = registerMode();
    const CloudPolicy& policy = m_scope.watch(cloudProvider)->policy;

    m_headerIcon->setPixmap(
        material_icons::icon(second ? QStringLiteral("shield") : QStringLiteral("account_circle"),
                             24, theme->colors.onPrimaryContainer)
            .pixmap(24, 24));
    const QString title = text(second         ? form_texts::kTwoStep
                               : registration ? form_texts::kCreateAccount
                                              : form_texts::kSignIn);
    m_title->setText(title);
    m_intro->setText(text(second         ? form_texts::kTwoStepIntro
                          : registration ? form_texts::kRegisterIntro
                                         : form_texts::kSignInIntro));
    m_modeSelector->setVisible(!second && policy.registrationEnabled);
    m_modeSelector->setSelected(registration ? kRegisterSegment : kSignInSegment);
    m_modeSelector->setEnabled(!busy);

    m_credentials->setVisible(!second);
    m_secondFactor->setVisible(second);
    // The captcha field and the main button are left out because they depend on more than the busy
    // state; both are set further down.
    for (QWidget* control :
         {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
          static_cast<QWidget*>(m_reloadCaptcha), static_cast<QWidget*>(m_remember),
          static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_back)}) {
        control->setEnabled(!busy);
    }
    m_eye->setEnabled(!busy);
    // Setting even an equal text would move the cursor to the end and drop the undo history,
    // disturbing a user who is typing while the state changes.
    if (m_user->text() != m_username) {
        m_user->setText(m_username);
    }

    if (m_captchaLoading) {
        m_captchaBox->showLoading();
    } else {
        m_captchaBox->showPicture(m_captchaImage, text(form_texts::kImageUnavailable),
                                  text(form_texts::kImageVerification));
    }
    m_captchaField->setMaxLength(m_captchaDigits);
    // Unlike the other fields, this one is enabled during a running action once an image is held.
    // That lets authenticate focus it as soon as the new captcha has arrived, although the action
    // has not ended yet.
    m_captchaField->setEnabled(!m_captchaLoading && (!busy || hasCaptchaImage()));
    m_remember->setCurrentIndex(m_remember->findData(m_rememberDays));
    showCheckedNotes();

    const std::optional<QString>& error = m_runner.errorCode();
    const QString errorText = error ? cloudErrorText(*error, m_language).toString() : QString();
    // updateView can run many times with one error standing. Comparing first means that the alert
    // is raised once per change of text, and not at all when the line is emptied.
    if (m_errorLine->text() != errorText) {
        m_errorLine->setText(errorText);
        m_errorLine->setAccessibleName(errorText);
        if (!errorText.isEmpty()) {
            // A live region: assistive technology reads the new failure out.
            QAccessibleEvent alert(m_errorLine, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
    m_errorLine->setVisible(error.has_value());

    m_mainButton->setText(second ? text(form_texts::kVerify) : title);
    m_mainButton->setEnabled(!busy && (second || hasCaptchaImage()));
    m_back->setVisible(second);
    // isVisibleTo asks whether the field is shown within the form, even if the form itself is off
    // screen. The pointer is cleared before setFocus, so a request is served once and cannot pull
    // the focus back on a later update.
    if (m_focusWhenEnabled != nullptr && m_focusWhenEnabled->isEnabled() &&
        m_focusWhenEnabled->isVisibleTo(this)) {
        std::exchange(m_focusWhenEnabled, nullptr)->setFocus();
    }
}

// Holds a single pending field; a newer request replaces an older one. updateView tries at once
// and again on each later call. After a challenge, for example, m_code is still disabled by the
// running action, so it gets the focus at the first update after that action has ended.
void CloudSignInForm::focusWhenEnabled(QWidget* field) {
    m_focusWhenEnabled = field;
    updateView();
}

// Refreshes all four notes even when a single field was checked, because hints change with other
// state: the password's with the mode, the captcha's with its number of digits.
void CloudSignInForm::showCheckedNotes() {
    const auto theme = viewTheme(*this);
    for (CheckedField* field :
         {m_userCheck.get(), m_passwordCheck.get(), m_captchaCheck.get(), m_codeCheck.get()}) {
        const QString hint = field->hint ? field->hint() : QString();
        const QString note = field->failed ? field->ruleText() : hint;
        field->note->setText(note);
        field->note->setVisible(!note.isEmpty());
        setTextInk(field->note,
                   field->failed ? theme->colors.error : theme->colors.onSurfaceVariant);
    }
}

// The outcome is stored in the field, so the rule's text survives later calls of updateView until
// the next check or a change of mode.
bool CloudSignInForm::check(CheckedField& field) {
    field.failed = !field.passes();
    showCheckedNotes();
    return !field.failed;
}

void CloudSignInForm::switchMode(bool registration) {
    // A pending challenge counts as a change even if the mode stays the same; without that, "Back
    // to sign-in" would do nothing after an ordinary sign-in. When nothing changes, updateView
    // still sets the selector to the mode in force, whatever the click did to it.
    if (m_runner.busy() || (registration == m_registerRequested && !m_challenge)) {
        updateView();
        return;
    }
    // Read before the reset below, since the decision about a new captcha depends on it.
    const bool hadChallenge = m_challenge.has_value();
    m_registerRequested = registration;
    m_challenge.reset();
    // Has to precede the clear() calls: they emit textChanged, which would check the emptied
    // fields and mark them as failed.
    m_validateWhileTyping = false;
    for (CheckedField* field :
         {m_userCheck.get(), m_passwordCheck.get(), m_captchaCheck.get(), m_codeCheck.get()}) {
        field->failed = false;
    }
    setShowPassword(false);
    m_code->clear();
    m_password->clear();
    m_runner.clearError();
    updateView();
    // A challenge means that the captcha on hand was already sent with the credentials, so it is
    // replaced. Otherwise an image that is still held is kept across the change of mode.
    if (hadChallenge || !hasCaptchaImage()) {
        m_runner.run([this] { return refreshCaptcha(); });
    }
}

void CloudSignInForm::loadInitialCaptcha() {
    const CloudState& cloud = *m_scope.watch(cloudProvider);
    // A standing error also stops the fetch, so calling this again does not repeat a failed
    // request by itself; the reload button still can.
    if (m_scope.watch(cloudAccountProvider)->has_value() || hasCaptchaImage() || m_runner.busy() ||
        m_runner.errorCode() || m_challenge || !cloud.online ||
        !cloud.policy.allows(QStringLiteral("account")) || cloud.policy.accountMaintenance) {
        return;
    }
    m_runner.run([this] { return refreshCaptcha(); });
}

QCoro::Task<void> CloudSignInForm::refreshCaptcha() {
    // The form may be destroyed while the request is awaited. After each co_await the guard is
    // asked before a member is touched.
    const AliveGuard alive(this);
    m_captchaLoading = true;
    // The old captcha goes before the request starts. If the fetch fails, no image is left, and
    // submit refuses credentials without one.
    m_captchaId.clear();
    m_captchaImage.clear();
    m_captchaCode.clear();
    m_captchaField->clear();
    updateView();
    std::exception_ptr failure;
    try {
        const nlohmann::json answer = co_await m_scope.read(cloudAccountProvider).captcha();
        if (!alive) {
            co_return;
        }
        const QByteArray image =
            standardBase64Bytes(QByteArray::fromStdString(answer.at("image").get<std::string>()));
        const QString id = QString::fromStdString(answer.at("id").get<std::string>());
        const auto digits = answer.find("digits");
        // Six digits only if the answer says exactly 6; a missing field or any other value gives
        // 5.
        m_captchaDigits = digits != answer.end() && *digits == 6 ? 6 : 5;
        // Stored after both values have been read: a missing or mistyped one throws above, and
        // then id and image are both still empty.
        m_captchaId = id;
        m_captchaImage = image;
    } catch (...) {
        // Held back so that the loading state ends on success and failure alike; the caller gets
        // the exception afterwards.
        failure = std::current_exception();
    }
    if (alive) {
        m_captchaLoading = false;
        updateView();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void CloudSignInForm::submit() {
    // Repeats the main button's condition, because Enter in a field gets here without the button.
    if (m_runner.busy() || (!m_challenge && !hasCaptchaImage())) {
        return;
    }
    m_validateWhileTyping = true;
    bool valid = true;
    if (m_challenge) {
        valid = check(*m_codeCheck);
    } else {
        for (CheckedField* field :
             {m_userCheck.get(), m_passwordCheck.get(), m_captchaCheck.get()}) {
            // check comes first in the expression so that it is not short-circuited: after a bad
            // name, the password and the captcha are still checked and get their notes.
            valid = check(*field) && valid;
        }
    }
    if (!valid) {
        return;
    }
    if (QWidget* focused = focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // Fixed now and passed by value, so a policy change during the action cannot turn a
    // registration into a sign-in.
    const bool registration = registerMode();
    m_runner.run([this, registration] { return authenticate(registration); });
}

QCoro::Task<void> CloudSignInForm::authenticate(bool registration) {
    const AliveGuard alive(this);
    CloudAccount& account = m_scope.read(cloudAccountProvider);
    const int rememberDays = m_rememberDays;
    if (m_challenge) {
        // Arguments of an awaited call are named: GCC 12 may destroy a temporary twice there.
        const QString challenge = *m_challenge;
        const QString code = m_code->text().trimmed();
        // If this throws, the challenge and the typed code are kept, so the user can correct the
        // code and submit again.
        co_await account.verifyLogin(challenge, code, rememberDays);
        if (alive) {
            m_challenge.reset();
            m_code->clear();
        }
        co_return;
    }
    std::exception_ptr refused;
    try {
        const QString username = m_username.trimmed();
        const QString password = m_password->text();
        const QString captchaId = m_captchaId;
        const QString captchaCode = m_captchaCode;
        const std::optional<QString> challenge = co_await account.authenticate(
            username, password, captchaId, captchaCode, rememberDays, registration);
        if (!alive) {
            co_return;
        }
        // Emptied with or without a challenge: the second step sends the challenge and the code,
        // not the password.
        m_password->clear();
        // A value means that a second factor is wanted, and storing it switches the form to that
        // step. Without one, authentication is complete.
        if (challenge) {
            m_challenge = challenge;
            m_validateWhileTyping = false;
            m_captchaCode.clear();
            m_captchaField->clear();
            updateView();
            focusWhenEnabled(m_code);
        }
        co_return;
    } catch (const CloudError& error) {
        // Passed straight on without fetching a new captcha, so the present picture and code stay.
        // Exceptions other than CloudError leave in the same way, as no handler here takes them.
        if (error.error == QLatin1String("session_storage_failed")) {
            throw;
        }
        // C++ does not allow co_await inside a handler, so the refusal is kept and the new captcha
        // is fetched after the catch block.
        refused = std::current_exception();
    }
    // A refused try used up its captcha: a new one, ready for the next try.
    if (alive) {
        try {
            co_await refreshCaptcha();
        } catch (const std::exception&) {
            // The refusal is what the user needs to read, not the captcha's failure.
        }
        // Asked again because the form may have gone during the second wait. The refusal is
        // rethrown in either case, once the fetch has ended.
        if (alive) {
            focusWhenEnabled(m_captchaField);
        }
    }
    std::rethrow_exception(refused);
}

}  // namespace varnek
