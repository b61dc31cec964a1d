/*
 * Catches toolkit messages and std::terminate for the whole process and passes them to a
 * CrashReporter. Both handlers are static and get no object, so they find the live instance
 * through an atomic pointer that the constructor sets and the destructor clears. Each one reports
 * first and calls the earlier handler afterwards, since that one may end the process.
 */
#include "platform/crash/crash_hooks.h"

#include <atomic>
#include <cstdlib>

namespace varnek {

namespace {

std::atomic<CrashHooks*> gInstalled{nullptr};
// Kept beyond the hooks' life: a handler installed after ours may still chain to ours.
std::atomic<QtMessageHandler> gPreviousMessageHandler{nullptr};
std::atomic<std::terminate_handler> gPreviousTerminate{nullptr};

// Anything logged while a hook runs goes straight to the previous handler,
// so a failing report cannot report itself forever.
thread_local bool tInHook = false;

// Marks the thread as inside a hook until the scope ends, also when an exception leaves it. The
// destructor clears the flag instead of restoring it, so scopes must not nest; the tInHook checks
// before each use see to that.
class HookScope {
public:
    HookScope() { tInHook = true; }
    ~HookScope() { tInHook = false; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
};

}  // namespace

CrashHooks::CrashHooks(CrashReporter& reporter) : m_reporter(reporter) {
    CrashHooks* expected = nullptr;
    // Only the first instance can swap the null pointer for itself; a second one ends the process
    // in qFatal.
    if (!gInstalled.compare_exchange_strong(expected, this)) {
        qFatal("crash hooks installed twice");
    }
    gPreviousMessageHandler.store(qInstallMessageHandler(&CrashHooks::onMessage));
    gPreviousTerminate.store(std::set_terminate(&CrashHooks::onTerminate));
}

CrashHooks::~CrashHooks() {
    // Qt tells which handler is current only when it is exchanged, so the earlier one goes in
    // first. If the one taken out was not ours, it is put back.
    const QtMessageHandler current = qInstallMessageHandler(gPreviousMessageHandler.load());
    if (current != &CrashHooks::onMessage) {
        qInstallMessageHandler(current);
    }
    if (std::get_terminate() == &CrashHooks::onTerminate) {
        std::set_terminate(gPreviousTerminate.load());
    }
    // From here on a call still chained to our handlers finds no instance and is merely handed on.
    gInstalled.store(nullptr);
}

void CrashHooks::captureException(const std::exception_ptr& error, CrashLevel level,
                                  const QString& mechanism) {
    {
        const std::lock_guard lock(m_lastExceptionMutex);
        // Equality means the same exception object, not the same text: a rethrown one matches, a
        // second throw with an equal message does not. Keeping the pointer also keeps the object
        // alive, so a new exception cannot take its address and pass for the old one.
        if (error == m_lastException) {
            return;
        }
        m_lastException = error;
    }
    m_reporter.capture(CrashEvent{.level = level,
                                  .logger = mechanism,
                                  .message = {},
                                  .exception = CrashException::from(error, mechanism),
                                  .frames = stack_trace::capture(1)});
}

void CrashHooks::onMessage(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    CrashHooks* hooks = gInstalled.load();
    if (hooks != nullptr && !tInHook) {
        const HookScope scope;
        const QString category = QString::fromUtf8(context.category);
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            hooks->m_reporter.capture(
                CrashEvent{.level = type == QtFatalMsg ? CrashLevel::Fatal : CrashLevel::Error,
                           .logger = category,
                           .message = message,
                           .exception = std::nullopt,
                           .frames = stack_trace::capture(1)});
        } else {
            hooks->m_reporter.addBreadcrumb(category, type, message);
        }
    }
    if (const QtMessageHandler previous = gPreviousMessageHandler.load()) {
        previous(type, context, message);
    }
}

void CrashHooks::onTerminate() {
    CrashHooks* hooks = gInstalled.load();
    if (hooks != nullptr && !tInHook) {
        const HookScope scope;
        const QString mechanism = QStringLiteral("std::terminate");
        if (const std::exception_ptr error = std::current_exception()) {
            hooks->captureException(error, CrashLevel::Fatal, mechanism);
        } else {
            hooks->m_reporter.capture(
                CrashEvent{.level = CrashLevel::Fatal,
                           .logger = mechanism,
                           .message = QStringLiteral("terminate called without an exception"),
                           .exception = std::nullopt,
                           .frames = stack_trace::capture(1)});
        }
    }
    if (const std::terminate_handler previous = gPreviousTerminate.load()) {
        previous();
    }
    // A terminate handler must not return, so this covers a missing earlier handler and one that
    // came back.
    std::abort();
}

}  // namespace varnek
