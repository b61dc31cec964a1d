#pragma once

namespace varnek::test_run {

// Set by the main of the test programs, as a UI toolkit's test runner would, so
// that code which would reach live services can stand back under tests.
inline constexpr char kVariable[] = "VARNEK_TEST_RUN";

// Whether this process is a test program.
bool isActive();

}  // namespace varnek::test_run
