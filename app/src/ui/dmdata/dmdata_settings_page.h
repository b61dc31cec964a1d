#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "config/settings.h"
#include "platform/url_opener.h"
#include "services/dmdata/auth/dmdata_oauth.h"
#include "texts/localized_text.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnek {

class Clock;
class DmdataController;
class ProviderScope;
class DmdataStatusCard;
class IconButton;
class SwitchRow;
class WizardField;

// What the page works with besides its settings.
struct DmdataPageServices {
    DmdataController& controller;
    Clock& clock;
    UrlOpener openUrl;
};

// The application's DMDATA controller, clock and URL opener.
DmdataPageServices dmdataPageServices(ProviderScope& scope);

// Switches DMDATA and its take-overs, binds the user's DMDATA account by API key or OAuth2
// (with the browser hand-over through a loopback callback), checks contracts and unlinks.
// Every user action runs alone: while one runs the action buttons are disabled and another
// press is dropped. The switches write through the change callback only; they show the
// settings the opener last handed in (setSettings).
class DmdataSettingsPage : public QWidget {
    Q_OBJECT
public:
    DmdataSettingsPage(DmdataPageServices services, Settings settings,
                       std::function<void(const Settings&)> onChange, std::function<void()> onBack,
                       std::function<void()> onSave, QWidget* parent = nullptr);
    // Closes a pending callback server at once; a wait under way then ends unseen.
    ~DmdataSettingsPage() override;

    void setSettings(const Settings& settings);

    bool isBusy() const { return m_busy; }
    bool isWaitingForBrowser() const { return m_waiting; }
    const QString& message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Action = std::function<QCoro::Task<void>()>;

    SwitchRow* addTakeover(QWidget* content, QVBoxLayout* column, const QString& name,
                           const LocalizedText& title,
                           std::function<void(Settings::Changes&, bool)> apply);
    // The page leaves the view: a pending callback server closes now, and a code it may
    // still have taken binds nothing.
    void leave();
    void goBack();
    void write(std::function<void(Settings::Changes&, bool)> apply, bool on);
    void refresh();
    void say(const QString& text, bool error);

    QCoro::Task<void> run(Action action);
    QCoro::Task<void> bindApiKey();
    QCoro::Task<void> verify();
    QCoro::Task<void> beginOAuth();
    QCoro::Task<void> waitForCallback(std::shared_ptr<DmdataOAuthCallback> callback,
                                      DmdataOAuthSession session);
    QCoro::Task<void> completeFromCallback(DmdataOAuthSession session, QString code);
    QCoro::Task<void> submitCode();
    QCoro::Task<void> unbind();

    DmdataController& m_controller;
    Clock& m_clock;
    UrlOpener m_openUrl;
    Settings m_settings;
    std::function<void(const Settings&)> m_onChange;
    std::function<void()> m_onBack;
    TextLanguage m_language;

    bool m_busy = false;
    bool m_waiting = false;
    bool m_left = false;
    QString m_message;
    bool m_messageIsError = false;
    std::optional<DmdataOAuthSession> m_session;
    // Shared with the wait, which keeps it alive until it has ended.
    std::shared_ptr<DmdataOAuthCallback> m_callback;

    QPushButton* m_save = nullptr;
    SwitchRow* m_enabled = nullptr;
    DmdataStatusCard* m_statusCard = nullptr;
    WizardField* m_apiKey = nullptr;
    QPushButton* m_bind = nullptr;
    QPushButton* m_verify = nullptr;
    WizardField* m_clientId = nullptr;
    QPushButton* m_beginOAuth = nullptr;
    QPushButton* m_unbind = nullptr;
    QWidget* m_pending = nullptr;
    QLabel* m_authorizationUri = nullptr;
    WizardField* m_code = nullptr;
    QPushButton* m_submit = nullptr;
    QLabel* m_messageLine = nullptr;
    SwitchRow* m_takeoverEew = nullptr;
    SwitchRow* m_takeoverEarthquake = nullptr;
    SwitchRow* m_takeoverTsunami = nullptr;
};

}  // namespace varnek
