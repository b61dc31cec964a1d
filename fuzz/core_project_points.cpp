// The projection request reader: every request gets JSON back.

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    varnek::fuzz::takeAnswer(varnek_project_points(reinterpret_cast<const char*>(data), size));
    return 0;
}
