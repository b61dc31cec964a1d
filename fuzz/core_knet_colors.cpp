// The K-NET colour list reader: every list gets JSON back.

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    varnek::fuzz::takeAnswer(varnek_knet_colors(reinterpret_cast<const char*>(data), size));
    return 0;
}
