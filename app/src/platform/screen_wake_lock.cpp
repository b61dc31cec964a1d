/*
 * Asks the system to keep the display on and withdraws the request, through the thread execution
 * state on Windows and through D-Bus calls elsewhere. The D-Bus lock gets a cookie in an
 * asynchronous reply and must send it back to end the inhibition. Its shared state records what
 * the caller wants now, whether a request is under way and which cookie is held, so that enable()
 * and disable() may come in any order around the reply.
 */
#include "platform/screen_wake_lock.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace varnek {

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                          kScreenSaverInterface, method);
}

#ifdef Q_OS_WIN
// The execution state belongs to the calling thread, so enable(), disable() and the destructor
// have to run on the same one.
class WindowsScreenWakeLock final : public ScreenWakeLock {
public:
    ~WindowsScreenWakeLock() override { disable(); }
    void enable() override {
        // ES_CONTINUOUS makes the request last until the next such call; without it the display's
        // idle timer would be reset just once. Zero means failure.
        if (SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED) == 0) {
            qWarning() << "The display may dim: the system refused to keep it on";
        }
    }
    // ES_CONTINUOUS on its own clears the display request.
    void disable() override { SetThreadExecutionState(ES_CONTINUOUS); }
};
#endif

}  // namespace

std::unique_ptr<ScreenWakeLock> makeScreenWakeLock() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsScreenWakeLock>();
#else
    return std::make_unique<DbusScreenWakeLock>(QDBusConnection::sessionBus(),
                                                QStringLiteral("Playing live television"));
#endif
}

DbusScreenWakeLock::DbusScreenWakeLock(QDBusConnection bus, QString reason)
    : m_bus(std::move(bus)), m_reason(std::move(reason)) {}

DbusScreenWakeLock::~DbusScreenWakeLock() {
    // Gives back a cookie already held; for a request still under way it clears wanted, and the
    // reply then returns the cookie.
    disable();
}

void DbusScreenWakeLock::enable() {
    // Set before the early return: after enable(), disable(), enable() within one pending request,
    // the arriving cookie is kept and no second one is asked for.
    m_state->wanted = true;
    if (m_state->asking || m_state->cookie) {
        return;
    }
    if (!m_bus.isConnected()) {
        qInfo() << "The display may dim: no session bus to keep it on";
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << m_reason;
    m_state->asking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    // The lambda captures copies of the bus and the state, not this, because the lock may be
    // destroyed before the reply.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [bus = m_bus, state = m_state](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         // Cleared on refusal too, so that a later enable() can ask again.
                         state->asking = false;
                         const QDBusPendingReply<uint> reply = *finished;
                         if (reply.isError()) {
                             qInfo().noquote() << "The display may dim: the screen saver refused"
                                               << reply.error().message();
                             return;
                         }
                         state->cookie = reply.value();
                         // disable() ran while no cookie was there to release, so that is done
                         // now.
                         if (!state->wanted) {
                             release(bus, state);
                         }
                     });
}

void DbusScreenWakeLock::disable() {
    m_state->wanted = false;
    release(m_bus, m_state);
}

void DbusScreenWakeLock::release(QDBusConnection bus, const std::shared_ptr<State>& state) {
    if (!state->cookie) {
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    // The exchange empties the cookie as it is sent: with cookie 7, disable() sends 7 and the
    // destructor's own disable() then sends nothing.
    call << *std::exchange(state->cookie, std::nullopt);
    // Nobody waits for the answer: a screen saver that is gone has nothing left to undo.
    bus.send(call);
}

}  // namespace varnek
