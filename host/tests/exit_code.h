#pragma once

#include <functional>

namespace varnek::testing {

// What QApplication::exec answers when nothing asked the program to end.
inline constexpr int kKeptRunning = 42;

// Runs action inside the application's event loop, as the host's main runs it, and answers the
// loop's exit code: kKeptRunning unless the action ended the program.
int exitCodeOf(const std::function<void()>& action);

}  // namespace varnek::testing
