/*
 * Turns each wish about the desktop window into one call over a method channel, and all of them
 * meet in invoke, which boils every outcome down to a bool. An alert enters through raise, which
 * passes the throttle, asks whether the window is hidden, shows it if so, then flashes it and
 * holds it on top until a timer lets go. Calls from the host go the other way, through the handler
 * that init installs. Every step may suspend, so members are touched after a wait only once an
 * AliveGuard confirms that the service still exists.
 */
#include "services/desktop/window_service.h"

#include <QLoggingCategory>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "platform/window_channel.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcWindow, "varnek.services.window")

bool isMethod(const MethodCall& call, const char* name) {
    return call.method == QLatin1String(name);
}

}  // namespace

WindowService& WindowService::instance() {
    static WindowService service(Clock::system(), MethodChannelRegistry::global());
    return service;
}

WindowService::WindowService(Clock& clock, MethodChannelRegistry& registry, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_channel(QString::fromLatin1(window_channel::kName), ChannelSide::Module, registry),
      m_topmostReset(clock.createTimer()) {
    // Single shot, so one successful raise is followed by one release.
    m_topmostReset->setSingleShot(true);
    connect(m_topmostReset.get(), &ClockTimer::timeout, this, [this] {
        // Nobody waits for this answer.
        startUnawaited(QStringLiteral("window service: set topmost"), setTopmost(false));
    });
}

// The switch is read only at this moment, and a handler once installed stays when invoke later
// turns the service off.
void WindowService::init() {
    if (!m_enabled) {
        return;
    }
    m_channel.setMethodCallHandler(
        [this](MethodCall call) -> QCoro::Task<MethodReply> { return handleNativeCall(call); });
}

QCoro::Task<MethodReply> WindowService::handleNativeCall(MethodCall call) {
    // An unset callback would throw when called, so a quit without one falls through to the plain
    // success.
    if (isMethod(call, window_channel::kOnTrayQuit) && m_onQuit) {
        m_onQuit();
    }
    // "onTrayOpen": the host has already shown the window. Anything else is ignored.
    co_return MethodReply::success();
}

QCoro::Task<bool> WindowService::raise(QString reason) {
    if (!m_enabled) {
        co_return false;
    }
    // The time is read, judged and recorded with no wait in between, so a second raise for the
    // same reason that arrives while the first is suspended is already refused.
    const qint64 now = m_clock.monotonicMs();
    if (!shouldRaise(reason, now)) {
        co_return false;
    }
    // Recorded first: the reason stays throttled even when the calls below fail.
    m_lastRaiseMs[reason] = now;
    const AliveGuard alive(this);
    // A failed question also answers false, so the window is then taken as visible and only
    // flashed and raised.
    const bool hidden = co_await isHidden();
    if (!alive) {
        co_return false;
    }
    if (hidden) {
        co_await showFromTray();
        if (!alive) {
            co_return false;
        }
    }
    // The answer is dropped on purpose: a window that cannot flash can still be made top-most.
    co_await flash();
    // Evaluated left to right: the first check guards the call on this object, the second the
    // timer below, since the service may go during the wait in the middle. A refused top-most call
    // starts no timer, as there is nothing to release.
    if (!alive || !co_await setTopmost(true) || !alive) {
        co_return false;
    }
    m_topmostReset->start(kTopmostMs);
    co_return true;
}

// Only reads the record; raise does the writing. A reason raised at 100 000 ms is refused at 129
// 999 and let through again at 130 000, and reasons do not hold each other back.
bool WindowService::shouldRaise(const QString& reason, qint64 monotonicMs) const {
    const auto last = m_lastRaiseMs.find(reason);
    return last == m_lastRaiseMs.end() || monotonicMs - last->second >= kRaiseIntervalMs;
}

QCoro::Task<bool> WindowService::setMinimizeToTray(bool minimizeToTray) {
    return invoke(window_channel::kSetMinimizeToTray, minimizeToTray);
}

QCoro::Task<bool> WindowService::setTopmost(bool topmost) {
    return invoke(window_channel::kSetTopmost, topmost);
}

QCoro::Task<bool> WindowService::flash() {
    return invoke(window_channel::kFlash);
}

QCoro::Task<bool> WindowService::showFromTray() {
    return invoke(window_channel::kShowFromTray);
}

QCoro::Task<bool> WindowService::isHidden() {
    return invoke(window_channel::kIsHidden);
}

QCoro::Task<bool> WindowService::quit() {
    return invoke(window_channel::kQuit);
}

// The method name is a bare pointer that is read again after the wait, for the warning, so callers
// must pass text that outlives the call, as the channel constants do.
QCoro::Task<bool> WindowService::invoke(const char* method, QVariant argument) {
    if (!m_enabled) {
        co_return false;
    }
    const AliveGuard alive(this);
    const MethodReply reply =
        co_await m_channel.invokeMethod(QString::fromLatin1(method), std::move(argument));
    switch (reply.kind) {
        case MethodReply::Kind::NotImplemented:
            // Only this write needs the guard, because the reply is a local of the coroutine.
            if (alive) {
                m_enabled = false;
            }
            co_return false;
        case MethodReply::Kind::Error:
            co_return false;
        case MethodReply::Kind::Success:
            break;
    }
    // A success without a value is an ordinary answer, so it gives false with no warning.
    if (!reply.value.isValid()) {
        co_return false;
    }
    // The type is checked first because toBool would convert: a number 1 would pass as true.
    if (reply.value.metaType().id() != QMetaType::Bool) {
        // A host fault must not stop the alert that asked for this call.
        qCWarning(lcWindow).noquote() << "window call" << method << "answered"
                                      << reply.value.typeName() << "instead of a bool";
        co_return false;
    }
    co_return reply.value.toBool();
}

}  // namespace varnek
