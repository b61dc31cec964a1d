/* The public header must compile as plain C. */
#include "varnek_core.h"

int varnek_header_is_c(void);

int varnek_header_is_c(void) {
    Core* core = varnek_core_new();
    double seconds = varnek_travel_time(core, 10.0, 100.0, 0);
    varnek_core_free(core);
    return seconds > 0.0;
}
