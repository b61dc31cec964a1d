/*
 * Walks the calling thread's stack and looks up each return address with the dynamic loader, whose
 * symbol names go through demangle. Both facilities are probed at compile time: without them
 * capture returns an empty list and demangle hands names back as they came.
 */
#include "platform/crash/stack_trace.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define VARNEK_HAS_CXXABI 1
#endif

#if __has_include(<execinfo.h>) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#include <execinfo.h>
#define VARNEK_HAS_EXECINFO 1
#endif

namespace varnek::stack_trace {

namespace {
constexpr int kMaxFrames = 128;
}  // namespace

QString demangle(const char* mangledName) {
    // The loader gives a null name for an address with no matching symbol.
    if (mangledName == nullptr) {
        return {};
    }
#ifdef VARNEK_HAS_CXXABI
    int status = 0;
    // The demangler allocates with malloc, so the result must go back through free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), &std::free);
    // A plain C name such as main fails to demangle and is returned as it stands.
    if (status == 0 && readable) {
        return QString::fromUtf8(readable.get());
    }
#endif
    return QString::fromUtf8(mangledName);
}

std::vector<StackFrame> capture(int skipFrames) {
    std::vector<StackFrame> frames;
#ifdef VARNEK_HAS_EXECINFO
    std::array<void*, kMaxFrames> addresses{};
    // At most kMaxFrames entries are filled, so a deeper stack loses its outermost callers. With
    // skipFrames 2 the loop starts at index 3; a negative value counts as 0.
    const int count = ::backtrace(addresses.data(), kMaxFrames);
    // Frame 0 is this function.
    for (int i = 1 + std::max(skipFrames, 0); i < count; ++i) {
        StackFrame frame;
        frame.address = reinterpret_cast<quintptr>(addresses[static_cast<std::size_t>(i)]);
        Dl_info info{};
        // An address in no loaded object still yields a frame, with only its number set.
        if (::dladdr(addresses[static_cast<std::size_t>(i)], &info) != 0) {
            frame.function = demangle(info.dli_sname);
            frame.module = QString::fromUtf8(info.dli_fname);
        }
        frames.push_back(std::move(frame));
    }
#else
    Q_UNUSED(skipFrames);
#endif
    return frames;
}

}  // namespace varnek::stack_trace
