#pragma once

namespace varnek::testing {

// From here on a crash of this test program prints every thread's backtrace (gdb attached to
// the dying program) to the standard error, which ctest keeps in the test's log, before the
// program ends by the same signal.
void printBacktraceOnCrash();

}  // namespace varnek::testing
