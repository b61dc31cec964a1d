#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

class CloudController;

// The one runner of the account page's actions: while one runs the page is busy and every
// other action is ignored, its failure becomes the error code the page shows (a CloudError's
// code, else "network"), and the busy flag is cleared however it ends. It lives as long as the
// page, so an action that ends after the page closed changes nothing.
class AccountActionRunner : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit AccountActionRunner(CloudController& controller, QObject* parent = nullptr);

    // Starts the action unless one is running. "update_required" also asks the controller for
    // a fresh policy, so the sign-in gate can show its required-update page.
    void run(Action action);

    bool busy() const { return m_busy; }
    const std::optional<QString>& errorCode() const { return m_errorCode; }
    const std::optional<QString>& message() const { return m_message; }

    // A success message of the running action.
    void setMessage(QString message);
    // Forgets the error code (the sign-in form does when its step changes).
    void clearError();

Q_SIGNALS:
    // Busy, the error code or the message changed: one signal for each change together.
    void changed();

private:
    QCoro::Task<void> perform(Action action);

    CloudController& m_controller;
    bool m_busy = false;
    std::optional<QString> m_errorCode;
    std::optional<QString> m_message;
};

}  // namespace varnek
