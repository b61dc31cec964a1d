// The contour grid reader: every grid gets JSON back, segments or the error object.

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const double level : {0.5, 3.0}) {
        varnek::fuzz::takeAnswer(varnek_contour(reinterpret_cast<const char*>(data), size, level));
    }
    return 0;
}
