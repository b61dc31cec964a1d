#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace varnek::stack_trace {

struct StackFrame {
    quintptr address = 0;
    // Demangled symbol when the loader knows one, else empty.
    QString function;
    // File of the executable or library holding the address, else empty.
    QString module;
};

// The calling thread's stack, innermost frame first, without this function
// and the given number of frames above it. Empty where the platform offers
// no unwinder. Allocates, so it is for error paths, never signal handlers.
std::vector<StackFrame> capture(int skipFrames);

// A compiler type name in readable form ("St13runtime_error" -> "std::runtime_error").
QString demangle(const char* mangledName);

}  // namespace varnek::stack_trace
