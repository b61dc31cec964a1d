// The epicentre request reader: every request gets JSON back, an estimate or
// the error object.

#include "core_answer.h"

namespace {
Core* g_core = varnek_core_new();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    varnek::fuzz::takeAnswer(
        varnek_estimate_epicenter(g_core, reinterpret_cast<const char*>(data), size));
    return 0;
}
