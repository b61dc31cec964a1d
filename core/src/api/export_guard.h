#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace varnek_core::api {

// Every export body runs inside this guard, so no exception ever crosses the C
// boundary. Expected faults (unreadable input) are answered inside the body; what
// reaches here is an internal fault such as exhausted memory, which ends the process.
template <class Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnek_core: fatal internal fault: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "varnek_core: fatal internal fault\n");
    }
    std::abort();
}

}  // namespace varnek_core::api
