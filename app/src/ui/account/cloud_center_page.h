#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace varnek {

class AccountActionRunner;
class CloudAccountPanel;
class CloudSignInForm;
class CloudUpdateCard;
class ProviderScope;

// The account and updates page. With `required` it is the sign-in screen of the sign-in gate,
// which replaces it by the home screen once a session exists; without, it is the page that
// the rail, the menu and the settings open over the home screen.
//
// One centred column: the busy bar, the error and the last message while signed in, the card
// of the installed version and the offered update, and the account section: the sign-in form,
// the signed-in account panel, or a row saying the accounts cannot be used now. Every action
// runs through one runner, so actions never overlap and each failure shows as text.
class CloudCenterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColumnWidth = 590;

    CloudCenterPage(ProviderScope& scope, bool required, QWidget* parent = nullptr);
    ~CloudCenterPage() override;

    bool required() const { return m_required; }

private:
    enum class Section { unavailable, unreachable, form, panel };

    Section section() const;
    void updateView();
    void showSection(Section section);
    void refreshService();
    // The first captcha once the page has drawn and nothing runs: an action that changed the
    // cloud state is still running when the state arrives.
    void scheduleInitialCaptcha();

    ProviderScope& m_scope;
    bool m_required;
    AccountActionRunner* m_runner;
    QProgressBar* m_busyBar = nullptr;
    QLabel* m_errorLine = nullptr;
    QLabel* m_messageLine = nullptr;
    CloudUpdateCard* m_updateCard = nullptr;
    QLabel* m_requiredHint = nullptr;
    QWidget* m_noticeRow = nullptr;
    QLabel* m_noticeIcon = nullptr;
    QLabel* m_noticeText = nullptr;
    QPushButton* m_retry = nullptr;
    CloudSignInForm* m_form = nullptr;
    QVBoxLayout* m_panelSlot = nullptr;
    CloudAccountPanel* m_panel = nullptr;
    bool m_initialCaptchaDue = false;
};

namespace cloud_center_page {

// Opens the account and updates page over the current route of context's page stack, with a
// back arrow (and Esc) that closes it; does nothing for a view outside any page stack.
void openCloudCenter(QWidget& context, ProviderScope& scope);

}  // namespace cloud_center_page

}  // namespace varnek
