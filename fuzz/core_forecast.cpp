// The regional forecast request reader: every request gets JSON back.

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    varnek::fuzz::takeAnswer(varnek_forecast_jma(reinterpret_cast<const char*>(data), size));
    return 0;
}
