/*
 * Builds the account page's widgets once and then keeps them in step with the cloud state, the
 * signed-in profile and the action runner. Changes of all three end in updateView, which sets the
 * lines at the top, lets section() choose what the account area holds and has showSection swap the
 * notice row, the form and the panel. Of these only the panel is created and dropped on the way;
 * the others are hidden and shown. The first captcha takes its own path through a flag and a
 * queued call, because it has to wait for an idle runner.
 */
#include "ui/account/cloud_center_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "state/sources/cloud_providers.h"
#include "theme/material_icons.h"
#include "ui/account/account_action_runner.h"
#include "ui/account/account_card.h"
#include "ui/account/cloud_account_panel.h"
#include "ui/account/cloud_center_texts.h"
#include "ui/account/cloud_error_text.h"
#include "ui/account/cloud_update_card.h"
#include "ui/account/sign_in/cloud_sign_in_form.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/pages/pushed_page.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace texts = cloud_center_texts;

namespace {

constexpr int kPageBusyBarHeight = 4;
constexpr int kPageGap = 16;

}  // namespace

CloudCenterPage::CloudCenterPage(ProviderScope& scope, bool required, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_required(required),
      m_runner(new AccountActionRunner(scope.read(cloudProvider), this)) {
    setObjectName(QStringLiteral("cloudCenterPage"));
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    const auto theme = viewTheme(parent != nullptr ? *parent : *this);
    const auto text = [language](const LocalizedText& localized) {
        return localized.in(language).toString();
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_required) {
        // The gate's screen has no route of its own to carry the title.
        auto* title = new QLabel(text(texts::kTitle), this);
        title->setObjectName(QStringLiteral("pageTitle"));
        title->setFont(theme->text[TextRole::titleLarge].font);
        title->setContentsMargins(kPageGap, kPageGap / 2, kPageGap, kPageGap / 2);
        outer->addWidget(title);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    // The column box is the row's single widget, so once its maximum width is reached the layout
    // centres it: a view 1,000 pixels wide leaves 205 on either side of the 590.
    auto* centred = new QHBoxLayout(content);
    auto* columnBox = new QWidget(content);
    columnBox->setMaximumWidth(kMaxColumnWidth);
    centred->addWidget(columnBox);
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);

    m_busyBar = new QProgressBar(columnBox);
    m_busyBar->setObjectName(QStringLiteral("busy"));
    // An empty range turns a Qt progress bar into an endless busy animation, which suits actions
    // that report no progress.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(kPageBusyBarHeight);
    column->addWidget(m_busyBar);
    m_errorLine = new QLabel(columnBox);
    m_errorLine->setObjectName(QStringLiteral("pageError"));
    m_errorLine->setWordWrap(true);
    setTextInk(m_errorLine, theme->colors.error);
    column->addWidget(m_errorLine);
    m_messageLine = new QLabel(columnBox);
    m_messageLine->setObjectName(QStringLiteral("message"));
    m_messageLine->setWordWrap(true);
    column->addWidget(m_messageLine);
    m_updateCard = new CloudUpdateCard(scope, *m_runner, columnBox);
    column->addWidget(m_updateCard);
    column->addSpacing(kPageGap);
    m_requiredHint = new QLabel(text(texts::kRequiredHint), columnBox);
    m_requiredHint->setObjectName(QStringLiteral("requiredHint"));
    m_requiredHint->setWordWrap(true);
    // m_required does not change after construction, so this is set once and updateView leaves it
    // alone.
    m_requiredHint->setVisible(m_required);
    column->addWidget(m_requiredHint);

    m_noticeRow = new QWidget(columnBox);
    m_noticeRow->setObjectName(QStringLiteral("accountNotice"));
    auto* notice = new QHBoxLayout(m_noticeRow);
    notice->setContentsMargins(0, 0, 0, 0);
    m_noticeIcon = new QLabel(m_noticeRow);
    notice->addWidget(m_noticeIcon);
    m_noticeText = new QLabel(m_noticeRow);
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    m_noticeText->setWordWrap(true);
    notice->addWidget(m_noticeText, 1);
    m_retry = new QPushButton(text(texts::kRetry), m_noticeRow);
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, [this] { refreshService(); });
    notice->addWidget(m_retry);
    column->addWidget(m_noticeRow);

    m_form = new CloudSignInForm(scope, *m_runner, columnBox);
    column->addWidget(m_form);
    m_panelSlot = new QVBoxLayout;
    m_panelSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_panelSlot);
    column->addStretch(1);

    // The runner's end of an action is also the moment a postponed captcha can be asked for again.
    // The view is updated first, so the form is already in its new state when the queued call
    // runs.
    connect(m_runner, &AccountActionRunner::changed, this, [this] {
        updateView();
        if (m_initialCaptchaDue && !m_runner->busy()) {
            scheduleInitialCaptcha();
        }
    });
    m_scope.listen(cloudAccountProvider, this, [this](const auto&) { updateView(); });
    m_scope.listen(cloudProvider, this, [this](const auto&) {
        updateView();
        // A gate that opened while the service was out of reach shows no form; asking again with
        // each new cloud state gives the form its captcha once the service answers.
        if (m_required) {
            scheduleInitialCaptcha();
        }
    });
    updateView();
    // Somebody already signed in sees no form, so no captcha is fetched for them here.
    if (!m_scope.watch(cloudAccountProvider)->has_value()) {
        scheduleInitialCaptcha();
    }
}

CloudCenterPage::~CloudCenterPage() = default;

// The order of the checks matters. A policy without accounts wins over everything, even a live
// session, while maintenance shuts out only those not signed in. Being offline counts on the gate
// alone: with required true, online false and accounts allowed the result is unreachable, and the
// same state on the pushed page gives the form or the panel.
CloudCenterPage::Section CloudCenterPage::section() const {
    const CloudState& cloud = *m_scope.watch(cloudProvider);
    const bool signedIn = m_scope.watch(cloudAccountProvider)->has_value();
    if (!cloud.policy.allows(QStringLiteral("account")) ||
        (cloud.policy.accountMaintenance && !signedIn)) {
        return Section::unavailable;
    }
    if (!m_required || cloud.online) {
        return signedIn ? Section::panel : Section::form;
    }
    return Section::unreachable;
}

// Marks the captcha as due and tries on the next turn of the event loop. A busy runner leaves the
// mark set, and the runner's changed handler calls this again when the action ends.
void CloudCenterPage::scheduleInitialCaptcha() {
    m_initialCaptchaDue = true;
    // With the form as the context object, Qt drops the call if the form is destroyed first.
    QTimer::singleShot(0, m_form, [this] {
        if (m_runner->busy()) {
            return;
        }
        m_initialCaptchaDue = false;
        m_form->loadInitialCaptcha();
    });
}

// Going through the runner shows the busy bar and disables the retry button meanwhile, and a
// failure arrives as the runner's error code.
void CloudCenterPage::refreshService() {
    m_runner->run([this] { return m_scope.read(cloudProvider).refresh(); });
}

void CloudCenterPage::updateView() {
    const TextLanguage language = viewLanguage(*this);
    const CloudState& cloud = *m_scope.watch(cloudProvider);
    const bool busy = m_runner->busy();
    const bool signedIn = m_scope.watch(cloudAccountProvider)->has_value();

    m_busyBar->setVisible(busy);
    const std::optional<QString>& error = m_runner->errorCode();
    // On the form and the notice row this line stays hidden, though its text is still kept
    // current.
    m_errorLine->setVisible(signedIn && error);
    m_errorLine->setText(error ? cloudErrorText(*error, language).toString() : QString());
    m_messageLine->setVisible(m_runner->message().has_value());
    m_messageLine->setText(m_runner->message().value_or(QString()));
    m_updateCard->updateView(cloud);
    // The pushed page always has the card; the gate shows it only when the policy offers an
    // update.
    m_updateCard->setVisible(!m_required || CloudUpdateCard::offeredUpdate(cloud.policy));
    // Comes before the panel's own update, since it may drop the panel or make a new one. The null
    // check below covers the first case, and a new panel gets its enabled state at once in the
    // second.
    showSection(section());
    m_form->updateView();
    if (m_panel != nullptr) {
        m_panel->updateView();
    }
    m_retry->setEnabled(!busy);
}

void CloudCenterPage::showSection(Section section) {
    const TextLanguage language = viewLanguage(*this);
    const auto theme = viewTheme(*this);
    const bool notice = section == Section::unavailable || section == Section::unreachable;
    m_noticeRow->setVisible(notice);
    if (notice) {
        const bool unavailable = section == Section::unavailable;
        m_noticeIcon->setPixmap(material_icons::icon(unavailable ? QStringLiteral("person_off")
                                                                 : QStringLiteral("cloud_off"),
                                                     24, theme->colors.onSurfaceVariant)
                                    .pixmap(24, 24));
        // A refused certificate is the connection's fault, and the user should know it.
        const bool insecure = !unavailable && m_scope.watch(cloudProvider)->insecure;
        m_noticeText->setText(unavailable ? texts::kAccountsUnavailable.in(language).toString()
                              : insecure
                                  ? cloudErrorText(u"insecure_connection", language).toString()
                                  : texts::kUnreachable.in(language).toString());
        // Only the gate offers a retry here; on the pushed page the notice is text alone.
        m_retry->setVisible(m_required);
    }
    m_form->setVisible(section == Section::form);

    // A copy of the profile, empty for any section but the panel. A session that the policy no
    // longer allows accounts for therefore loses its panel as well.
    const std::optional<CloudProfile> profile =
        section == Section::panel ? *m_scope.watch(cloudAccountProvider) : std::nullopt;
    // A panel shows the profile it was built with, so a changed nickname or avatar means a new
    // panel. An equal profile keeps the old one, and with it the state of its rows.
    if (m_panel != nullptr && (!profile || m_panel->profile() != *profile)) {
        // Later: its own sign-out row may be the one whose click got here.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (profile && m_panel == nullptr) {
        // The page is passed as the parent for the panel's dialogs and flows; adding the panel to
        // the slot then moves it under the column box.
        m_panel = new CloudAccountPanel(m_scope, *m_runner, *profile, this);
        m_panelSlot->addWidget(m_panel);
    }
}

namespace cloud_center_page {

void openCloudCenter(QWidget& context, ProviderScope& scope) {
    PageStack* stack = PageStack::of(&context);
    if (stack == nullptr) {
        return;
    }
    // The stack is given as the parent because the page's constructor reads its language and theme
    // from there, before the page sits inside its route.
    auto page = std::make_unique<PushedPage>(texts::kTitle.in(viewLanguage(context)).toString(),
                                             std::make_unique<CloudCenterPage>(scope, false, stack),
                                             [stack] { stack->pop(); });
    page->setObjectName(QStringLiteral("cloudCenterRoute"));
    pushClosableOnEscape(*stack, std::move(page));
}

}  // namespace cloud_center_page

}  // namespace varnek
