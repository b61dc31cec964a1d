#pragma once

#include <QString>
#include <QtGlobal>

#include <exception>
#include <mutex>

#include "platform/crash/crash_reporter.h"

namespace varnek {

// Routes the process's error hooks to a crash reporter: the toolkit's message
// handler (critical and fatal messages become events, the rest breadcrumbs)
// and the terminate handler (uncaught exceptions). Each hook hands on to the
// handler installed before it in every case, so the usual output and the
// usual end of the process still happen. One instance at a time.
class CrashHooks {
public:
    explicit CrashHooks(CrashReporter& reporter);
    // Puts the previous handlers back unless someone has replaced ours since.
    ~CrashHooks();

    CrashHooks(const CrashHooks&) = delete;
    CrashHooks& operator=(const CrashHooks&) = delete;

    // Reports an exception once, even when it is caught here and then again
    // by the terminate handler after being rethrown.
    void captureException(const std::exception_ptr& error, CrashLevel level,
                          const QString& mechanism);

private:
    static void onMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);
    [[noreturn]] static void onTerminate();

    CrashReporter& m_reporter;
    std::mutex m_lastExceptionMutex;
    std::exception_ptr m_lastException;
};

}  // namespace varnek
