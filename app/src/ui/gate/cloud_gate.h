#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "config/demo_account.h"
#include "services/cloud/cloud_policy.h"

class QVBoxLayout;

namespace varnek {

class ClockTimer;
class ProviderScope;

// The gate between the terms of use and the home screen. It keeps the client
// policy fresh (at start, every 120 s and on resume), restores or asks for the
// account session, and shows the first page that applies: the restriction page,
// the required-update page, a loading page (until the first policy answer, and
// while nobody is signed in during the first restore), the sign-in page, or the
// home screen under the update and announcement banners.
//
// The home screen is made anew each time it is shown and destroyed whenever it
// is left, so that a restriction, a required update or a sign-out stops every
// service it runs.
class CloudGate : public QWidget {
    Q_OBJECT
public:
    enum class Page { restricted, requiredUpdate, loading, signIn, home };
    using HomeFactory = std::function<std::unique_ptr<QWidget>()>;

    static constexpr qint64 kPolicyRefreshMs = 120'000;

    // demo: the account to sign in with, through the ordinary captcha and sign-in
    // calls, whenever the sign-in page is shown.
    CloudGate(ProviderScope& scope, HomeFactory home, std::optional<DemoAccount> demo = {},
              QWidget* parent = nullptr);
    ~CloudGate() override;

    Page page() const { return m_page; }
    // The home screen while it is shown, else null.
    QWidget* home() const { return m_home; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    Page choosePage() const;
    std::unique_ptr<QWidget> makePage(Page page);
    std::unique_ptr<QWidget> restrictionPage();
    std::unique_ptr<QWidget> loadingPage();
    std::unique_ptr<QWidget> homePage();
    void buildBanners();

    void refresh();
    void onCloudState(const CloudState& previous, const CloudState& next);
    void onUserName(const std::optional<QString>& user);
    void onApplicationState(Qt::ApplicationState state);
    QCoro::Task<void> restoreAccount();
    void recordActivity();
    void queueSettingsPrompt();
    QCoro::Task<void> showSettingsPrompt();
    QCoro::Task<void> demoSignIn();
    void closePushedPages();
    void killWaveform();
    bool signedIn() const;

    ProviderScope& m_scope;
    HomeFactory m_makeHome;
    std::optional<DemoAccount> m_demo;
    std::unique_ptr<ClockTimer> m_policyTimer;
    std::shared_ptr<const CloudState> m_cloud;
    std::optional<Qt::ApplicationState> m_lifecycle;
    bool m_promptQueued = false;
    bool m_restorePending = true;
    bool m_demoRunning = false;

    QVBoxLayout* m_layout;
    Page m_page = Page::loading;
    QWidget* m_shown = nullptr;
    // Set while the home page is shown: its banner area and the home screen.
    QVBoxLayout* m_banners = nullptr;
    QWidget* m_home = nullptr;
    std::optional<CloudPolicy> m_shownPolicy;
};

}  // namespace varnek
