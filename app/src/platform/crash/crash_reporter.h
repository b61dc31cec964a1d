#pragma once

#include <QString>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <vector>

#include "platform/crash/stack_trace.h"

namespace varnek {

enum class CrashLevel { Error, Fatal };

struct CrashException {
    QString type;
    QString value;
    // What caught it: "std::terminate", "runner", ...
    QString mechanism;

    // Reads the type and message of a caught exception without letting it escape.
    static CrashException from(const std::exception_ptr& error, const QString& mechanism);
};

// One error worth reporting, with the stack where it was caught.
struct CrashEvent {
    CrashLevel level = CrashLevel::Error;
    // The logging category or component that raised it.
    QString logger;
    QString message;
    std::optional<CrashException> exception;
    std::vector<stack_trace::StackFrame> frames;
};

// The crash-reporting client as the rest of the program sees it. Every method
// may be called from any thread, including while the process is going down.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    // Tags every later event of this process.
    virtual void setTag(const QString& key, const QString& value) = 0;
    // Remembers a recent log line to give later events their context.
    virtual void addBreadcrumb(const QString& category, QtMsgType type, const QString& message) = 0;
    // Records the event so that it survives the process, then sends it when possible.
    virtual void capture(CrashEvent event) = 0;
    // Sends events recorded earlier (also those of a previous run) when allowed.
    virtual void sendPending() = 0;
};

}  // namespace varnek
