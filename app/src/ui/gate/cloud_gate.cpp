/*
 * Turns cloud, account and automation state into the one page the user may see. Listeners on the
 * providers first run the side effects of a change, such as restoring the session or closing
 * pushed pages, and build then compares the page chosen by choosePage with the one shown and
 * replaces it if needed. Slow work runs as unawaited coroutines, which check that the gate still
 * lives after a wait before they touch it. The settings prompt and the demo sign-in each have a
 * flag that keeps a second run from starting beside the first.
 */
#include "ui/gate/cloud_gate.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>
#include "async/alive_guard.h"
#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_achievements.h"
#include "state/sources/cloud_automation.h"
#include "state/sources/cloud_providers.h"
#include "theme/app_theme.h"
#include "ui/account/cloud_center_page.h"
#include "ui/gate/cloud_banners.h"
#include "ui/gate/required_update.h"
#include "ui/language/view_texts.h"
#include "ui/layout/page_stack.h"
#include "ui/widgets/short_message.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcCloudGate, "varnek.ui.cloud_gate")

constexpr int kBuild = CloudApi::kBuildNumber;

// The pending settings difference as the gate sees it: none while it is
// postponed.
std::optional<CloudSettingsConflict> shownConflict(const CloudAutomationState& state) {
    return state.deferred ? std::nullopt : state.difference;
}

// Runs step at the next turn of the event loop while receiver lives: the gate's
// "microtask" and "after the next frame" alike, since a widget paints within
// the turn that changed it.
template <class F>
void later(QObject* receiver, F step) {
    // With the receiver as the timer's context, Qt drops the call if the receiver is destroyed
    // first, so a step may capture the gate's this.
    QTimer::singleShot(0, receiver, std::move(step));
}

}  // namespace

CloudGate::CloudGate(ProviderScope& scope, HomeFactory home, std::optional<DemoAccount> demo,
                     QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_makeHome(std::move(home)),
      m_demo(std::move(demo)),
      m_policyTimer(scope.read(clockProvider).get().createTimer()),
      m_cloud(scope.watch(cloudProvider)),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_scope.listen(cloudProvider, this, [this](const std::shared_ptr<const CloudState>& next) {
        // The new state is stored before onCloudState runs, because the methods called from there
        // read m_cloud. The local pointer keeps the old state alive for the comparison, and build
        // comes last so that it chooses from the new state.
        const std::shared_ptr<const CloudState> previous = std::exchange(m_cloud, next);
        onCloudState(*previous, *next);
        build();
    });
    // This listener reacts to a change of the user name alone and handles what follows from
    // signing in or out. The next one hears the account provider's changes in general and only
    // looks at the page again.
    m_scope.listenSelect(cloudAccountProvider, this, &signedInUserName,
                         [this](const std::optional<QString>& user) { onUserName(user); });
    m_scope.listen(cloudAccountProvider, this, [this](const auto&) { build(); });
    m_scope.listenSelect(
        cloudAutomationProvider, this,
        [](const CloudAutomationState& s) { return shownConflict(s); },
        [this](const std::optional<CloudSettingsConflict>& conflict) {
            // A difference that goes away or is postponed arrives here as an empty value and needs
            // no prompt.
            if (conflict) {
                queueSettingsPrompt();
            }
        });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &CloudGate::onApplicationState);

    // Queued, so the start of the cloud runs after this constructor has finished and the first
    // page from build below is already in place.
    later(this, [this] {
        startUnawaited(QStringLiteral("cloud start"), m_scope.read(cloudProvider).initialize());
    });
    connect(m_policyTimer.get(), &ClockTimer::timeout, this, &CloudGate::refresh);
    m_policyTimer->start(kPolicyRefreshMs);
    build();
}

CloudGate::~CloudGate() {
    m_policyTimer->stop();
}

void CloudGate::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Emptying m_shown is what makes build create the page again: with a null pointer it cannot
    // take the chosen page for the one already shown. The home screen and the sign-in page are
    // left standing.
    if (event->type() == QEvent::LocaleChange && m_page != Page::home && m_page != Page::signIn) {
        // Pages made of texts only: made again in the new language.
        delete std::exchange(m_shown, nullptr);
        build();
    }
}

bool CloudGate::signedIn() const {
    return m_scope.watch(cloudAccountProvider)->has_value();
}

// The order of the tests is the priority. A restriction wins over a required update, and both win
// over loading, so they show even if the state is not yet marked as checked. A minimum build equal
// to this one passes; only a higher one blocks.
CloudGate::Page CloudGate::choosePage() const {
    const CloudState& cloud = *m_cloud;
    if (cloud.restricted) {
        return Page::restricted;
    }
    if (cloud.policy.minimumBuild > kBuild) {
        return Page::requiredUpdate;
    }
    if (!cloud.checked) {
        return Page::loading;
    }
    if (!signedIn()) {
        // Loading covers the first restore only while the account side is ready. If it is not, the
        // sign-in page shows even though the restore is still pending.
        return m_restorePending && cloud.accountReady() ? Page::loading : Page::signIn;
    }
    return Page::home;
}

// May be called as often as wanted: it leaves a page alone that is still the right one. For the
// home page it then updates just the banners, so the home screen keeps running through policy
// refreshes.
void CloudGate::build() {
    const Page page = choosePage();
    // This stands before the early returns, so a later call with the sign-in page already shown
    // can start the demo sign-in, for instance once the account side becomes ready. demoSignIn
    // itself turns away a call made while one is running.
    if (page == Page::signIn && m_demo && m_cloud->accountReady()) {
        startUnawaited(QStringLiteral("demo sign-in"), demoSignIn());
    }
    const bool samePage = m_shown != nullptr && page == m_page;
    if (samePage && page == Page::home) {
        buildBanners();
        return;
    }
    // The required-update page is built from the policy, so it alone is remade when the policy
    // differs from the one it was made with. The other pages reaching this point do not depend on
    // it.
    if (samePage && (page != Page::requiredUpdate || m_shownPolicy == m_cloud->policy)) {
        return;
    }
    m_page = page;
    // Both pointers lead into the page deleted below, so they are cleared before it goes. The
    // stored policy is reset as well, which makes buildBanners fill the new, empty banner area
    // instead of finding nothing changed.
    m_banners = nullptr;
    m_home = nullptr;
    m_shownPolicy.reset();
    // The old page goes first: a home screen stops its services before anything
    // new starts.
    delete std::exchange(m_shown, nullptr);
    std::unique_ptr<QWidget> next = makePage(page);
    m_shown = next.release();
    m_shown->setParent(this);
    m_layout->addWidget(m_shown);
    m_shown->show();
    if (page == Page::home) {
        buildBanners();
    }
}

std::unique_ptr<QWidget> CloudGate::makePage(Page page) {
    switch (page) {
        case Page::restricted:
            return restrictionPage();
        case Page::requiredUpdate:
            // Remembered for the comparison in build. On the home page the same field holds the
            // policy the banners were made from.
            m_shownPolicy = m_cloud->policy;
            return std::make_unique<RequiredUpdate>(
                m_cloud->policy, [this] { refresh(); }, this);
        case Page::loading:
            return loadingPage();
        case Page::signIn:
            return std::make_unique<CloudCenterPage>(m_scope, /*required=*/true, this);
        case Page::home:
            return homePage();
    }
    Q_UNREACHABLE();
}

std::unique_ptr<QWidget> CloudGate::restrictionPage() {
    const auto texts = viewTexts(this);
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("restrictedPage"));
    auto* layout = new QVBoxLayout(page.get());
    layout->addStretch(1);
    auto* text = new QLabel(texts->cloudRestricted(), page.get());
    text->setObjectName(QStringLiteral("restrictedText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* check = new QPushButton(texts->cloudCheckUpdates(), page.get());
    check->setObjectName(QStringLiteral("checkForUpdates"));
    check->setFlat(true);
    connect(check, &QPushButton::clicked, this, [this] { refresh(); });
    layout->addWidget(check, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

std::unique_ptr<QWidget> CloudGate::loadingPage() {
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* layout = new QVBoxLayout(page.get());
    auto* progress = new QProgressBar(page.get());
    progress->setRange(0, 0);  // no known end: a busy indicator
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    return page;
}

// Sets m_banners and m_home as a side effect; build calls buildBanners right after placing this
// page. Both are plain pointers, since the widgets belong to the page. The home screen has the
// stretch, so it takes the height the banners leave.
std::unique_ptr<QWidget> CloudGate::homePage() {
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("homePage"));
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* banners = new QWidget(page.get());
    m_banners = new QVBoxLayout(banners);
    m_banners->setContentsMargins(0, 0, 0, 0);
    m_banners->setSpacing(0);
    column->addWidget(banners);
    std::unique_ptr<QWidget> home = m_makeHome();
    m_home = home.get();
    column->addWidget(home.release(), 1);
    return page;
}

void CloudGate::buildBanners() {
    const CloudPolicy& policy = m_cloud->policy;
    // Only the two parts of the policy that the banners show are compared. A change to anything
    // else, such as the minimum build, leaves the existing banner widgets in place.
    if (m_shownPolicy && m_shownPolicy->update == policy.update &&
        m_shownPolicy->announcement == policy.announcement) {
        return;
    }
    m_shownPolicy = policy;
    QWidget* area = m_banners->parentWidget();
    // takeAt hands over the layout item but not the widget in it, so both are deleted here.
    // Without the first delete the old banner would stay a child of the area.
    while (QLayoutItem* item = m_banners->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (UpdateBanner::offers(policy.update)) {
        m_banners->addWidget(new UpdateBanner(*policy.update, area));
    }
    if (!policy.announcement.isEmpty()) {
        const QColor background =
            buildDarkTheme(m_scope.watch(settingsProvider)->themeSeed).colors.secondaryContainer;
        m_banners->addWidget(new AnnouncementBanner(policy.announcement, background, area));
    }
}

void CloudGate::refresh() {
    startUnawaited(QStringLiteral("cloud refresh"), m_scope.read(cloudProvider).refresh());
}

// Does the work that a new cloud state calls for, without choosing a page. Some steps run for each
// state with a ready account, such as the restore or the session check; others run only on the
// change from previous to next.
void CloudGate::onCloudState(const CloudState& previous, const CloudState& next) {
    if (next.accountReady()) {
        if (!signedIn()) {
            startUnawaited(QStringLiteral("account restore"), restoreAccount());
        } else {
            startUnawaited(QStringLiteral("session check"),
                           m_scope.read(cloudAccountProvider).validateSession());
            recordActivity();
        }
        // A prompt queued before the account was ready gives up in showSettingsPrompt, and the
        // unchanged difference would not be reported again. It is therefore looked for once more
        // when the account becomes ready.
        if (!previous.accountReady()) {
            startUnawaited(QStringLiteral("cloud refresh"),
                           m_scope.read(cloudAutomationProvider).refresh());
            if (shownConflict(*m_scope.watch(cloudAutomationProvider))) {
                queueSettingsPrompt();
            }
        }
    }
    // True only when the limit is crossed. If this build were 40, a minimum going from 40 to 41
    // closes the pushed pages, while a further step from 41 to 42 does not do so again.
    const bool updateNowRequired =
        next.policy.minimumBuild > kBuild && previous.policy.minimumBuild <= kBuild;
    const bool nowRestricted = next.restricted && !previous.restricted;
    if (updateNowRequired || nowRestricted) {
        killWaveform();
        // The gate replaces only its own page, so pages pushed on the stack have to be closed
        // separately or they would stay open over the restriction or update page.
        closePushedPages();
    } else if (previous.policy.allows(QStringLiteral("waveform")) &&
               !next.policy.allows(QStringLiteral("waveform"))) {
        killWaveform();
    }
}

void CloudGate::onUserName(const std::optional<QString>& user) {
    if (user) {
        later(this, [this] { recordActivity(); });
        return;
    }
    killWaveform();
    // The sign-in is tested again when the step runs: if an account is back by the next turn of
    // the event loop, the pushed pages stay open.
    later(this, [this] {
        if (!signedIn()) {
            closePushedPages();
        }
    });
}

void CloudGate::onApplicationState(Qt::ApplicationState state) {
    m_lifecycle = state;
    // Returning to the foreground asks for a new policy only after the first answer has come;
    // before that, the start queued by the constructor is responsible.
    if (state == Qt::ApplicationActive && m_cloud->checked) {
        refresh();
    }
}

// The first restore that completes ends the loading state and builds the page again, with the
// sign-in page if nobody was restored. Later restores find the flag cleared and leave the page to
// the account listeners.
QCoro::Task<void> CloudGate::restoreAccount() {
    const AliveGuard alive(this);
    co_await m_scope.read(cloudAccountProvider).restore();
    if (alive && m_restorePending) {
        m_restorePending = false;
        build();
    }
}

void CloudGate::recordActivity() {
    // Until a first state change has been reported, m_lifecycle is empty and the application
    // counts as active. In the background nothing is recorded.
    if (!m_lifecycle || *m_lifecycle == Qt::ApplicationActive) {
        startUnawaited(QStringLiteral("cloud refresh"),
                       m_scope.read(cloudAchievementsProvider).refresh());
    }
}

// The flag stays set from here until the prompt has been answered and processed, so several
// triggers in a row lead to a single dialog.
void CloudGate::queueSettingsPrompt() {
    if (m_promptQueued) {
        return;
    }
    m_promptQueued = true;
    later(this,
          [this] { startUnawaited(QStringLiteral("settings prompt"), showSettingsPrompt()); });
}

// Runs one prompt from the check to the result. The difference is read afresh, as it may have been
// settled or postponed since the prompt was queued, and it is copied, so the answer is applied to
// exactly what the user was asked about.
QCoro::Task<void> CloudGate::showSettingsPrompt() {
    const AliveGuard alive(this);
    const std::optional<CloudSettingsConflict> conflict =
        shownConflict(*m_scope.watch(cloudAutomationProvider));
    if (!conflict || !m_cloud->accountReady()) {
        m_promptQueued = false;
        co_return;
    }
    const auto texts = viewTexts(this);
    const bool cloudHasSettings = conflict->settings.has_value();
    // Owned by the gate, not by this frame: a gate that goes while the prompt is open takes the
    // dialog along, and the wait ends as a dismissal.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("settingsPrompt"));
    dialog->setWindowTitle(cloudHasSettings ? texts->cloudSettingsDifferTitle()
                                            : texts->cloudSyncSettingsTitle());
    auto* layout = new QVBoxLayout(dialog);
    auto option = [&](const QString& name, const QString& text, CloudSettingsChoice choice) {
        auto* button = new QPushButton(text, dialog);
        button->setObjectName(name);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, dialog,
                [dialog, choice] { dialog->done(int(choice) + 1); });
        layout->addWidget(button);
    };
    option(QStringLiteral("upload"),
           cloudHasSettings ? texts->cloudUploadReplaceCloud() : texts->cloudUploadLocalSettings(),
           CloudSettingsChoice::upload);
    if (cloudHasSettings) {
        option(QStringLiteral("download"), texts->cloudReplaceLocal(),
               CloudSettingsChoice::download);
    }
    option(QStringLiteral("later"), texts->cloudDecideLater(), CloudSettingsChoice::later);
    const auto answered = Deferred<int>::create();
    connect(dialog, &QDialog::finished, dialog,
            [answered](int result) { answered->resolve(result); });
    // Covers a dialog destroyed without being answered, which happens when the gate goes while it
    // is open. Otherwise the coroutine would wait for a result that never comes.
    connect(dialog, &QObject::destroyed, [answered] { answered->resolve(0); });
    dialog->open();
    const int answer = co_await answered->wait();
    // Dismissing the dialog answers "later".
    const CloudSettingsChoice choice =
        answer > 0 ? CloudSettingsChoice(answer - 1) : CloudSettingsChoice::later;
    // The gate may have gone during the wait, and then neither m_scope nor any other member may be
    // used.
    if (!alive) {
        co_return;
    }
    try {
        const bool resolved =
            co_await m_scope.read(cloudAutomationProvider).resolve(*conflict, choice);
        if (alive && resolved) {
            showShortMessage(*this, texts->cloudPromptDone());
        }
    } catch (const std::exception& error) {
        qCInfo(lcCloudGate) << "settings prompt failed:" << error.what();
        if (alive) {
            showShortMessage(*this, texts->cloudPromptFailed());
        }
    }
    if (!alive) {
        co_return;
    }
    // Cleared before the last test, since queueSettingsPrompt does nothing while the flag is set.
    // A difference that arrived while the dialog was open was turned away for that reason and gets
    // its prompt now.
    m_promptQueued = false;
    if (m_cloud->accountReady() && shownConflict(*m_scope.watch(cloudAutomationProvider))) {
        queueSettingsPrompt();
    }
}

// Signs in with a captcha request followed by authenticate. Success is not handled here: the
// account listeners set up in the constructor bring the new page. A failure is logged and the flag
// cleared, so a later build that chooses the sign-in page tries again.
QCoro::Task<void> CloudGate::demoSignIn() {
    if (m_demoRunning) {
        co_return;
    }
    // Set before the first wait, because build can run again while the captcha is on its way.
    m_demoRunning = true;
    const AliveGuard alive(this);
    CloudAccount& account = m_scope.read(cloudAccountProvider);
    try {
        const nlohmann::json captcha = co_await account.captcha();
        if (!alive) {
            co_return;
        }
        // Arguments of an awaited call are named: GCC 12 may destroy a temporary twice there.
        const QString captchaId = QString::fromStdString(captcha.at("id").get<std::string>());
        const std::optional<QString> challenge = co_await account.authenticate(
            m_demo->user, m_demo->password, captchaId, m_demo->captcha, /*rememberDays=*/0,
            /*registration=*/false);
        // A returned challenge means that the sign-in is not complete; it is only logged, and the
        // sign-in page stays.
        if (challenge) {
            qCWarning(lcCloudGate) << "demo: the demo account asks for a second step";
        }
    } catch (const CloudError& error) {
        qCWarning(lcCloudGate).noquote() << "demo: sign-in failed:" << error.error;
    } catch (const std::exception& error) {
        qCWarning(lcCloudGate).noquote() << "demo: sign-in failed:" << error.what();
    }
    if (alive) {
        m_demoRunning = false;
    }
}

void CloudGate::closePushedPages() {
    // Without a page stack around the gate there is nothing to close.
    if (PageStack* stack = PageStack::of(this)) {
        stack->popToFirst();
    }
}

void CloudGate::killWaveform() {
    m_scope.read(cloudAccountProvider).closeWaveform();
}

}  // namespace varnek
