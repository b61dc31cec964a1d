/*
 * Turns an exception held by pointer into a readable type and message by rethrowing it inside a
 * try block.
 */
#include "platform/crash/crash_reporter.h"

#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace varnek {

CrashException CrashException::from(const std::exception_ptr& error, const QString& mechanism) {
    CrashException result{.type = QStringLiteral("unknown"), .value = {}, .mechanism = mechanism};
    if (!error) {
        return result;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        // Through the reference typeid names the thrown type, such as std::runtime_error, not the
        // base.
        result.type = stack_trace::demangle(typeid(caught).name());
        result.value = QString::fromUtf8(caught.what());
    } catch (...) {
#if __has_include(<cxxabi.h>)
        // A thrown int, say, has no what(), so its value stays empty.
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            result.type = stack_trace::demangle(type->name());
        }
#endif
    }
    return result;
}

}  // namespace varnek
