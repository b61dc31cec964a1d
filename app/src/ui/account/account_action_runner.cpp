/*
 * Runs one account action at a time as a coroutine and announces its state through one signal, at
 * the start and at the end. A message set while the action runs survives, because the old one is
 * cleared before the action begins.
 */
#include "ui/account/account_action_runner.h"

#include <exception>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "services/account/cloud_controller.h"
#include "services/cloud/cloud_error.h"

namespace varnek {

AccountActionRunner::AccountActionRunner(CloudController& controller, QObject* parent)
    : QObject(parent), m_controller(controller) {}

void AccountActionRunner::run(Action action) {
    // The coroutine takes the action by value, so the callable and its captures live until it
    // finishes.
    startUnawaited(QStringLiteral("account action"), perform(std::move(action)));
}

// Never fails: the failure becomes the error code.
QCoro::Task<void> AccountActionRunner::perform(Action action) {
    // Nothing suspends between this check and setting the flag, so two actions cannot both get
    // past it.
    if (m_busy) {
        co_return;
    }
    const AliveGuard alive(this);
    m_busy = true;
    m_errorCode.reset();
    m_message.reset();
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (const CloudError& error) {
        failure = error.error;
    } catch (const std::exception&) {
        failure = QStringLiteral("network");
    }
    // The runner may have been destroyed during the await, so no member is touched before this
    // check.
    if (!alive) {
        co_return;
    }
    m_errorCode = failure;
    if (failure == QLatin1String("update_required")) {
        startUnawaited(QStringLiteral("cloud policy"), m_controller.refresh());
    }
    m_busy = false;
    Q_EMIT changed();
}

void AccountActionRunner::setMessage(QString message) {
    m_message = std::move(message);
    Q_EMIT changed();
}

void AccountActionRunner::clearError() {
    if (m_errorCode) {
        m_errorCode.reset();
        Q_EMIT changed();
    }
}

}  // namespace varnek
