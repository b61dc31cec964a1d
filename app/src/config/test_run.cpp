/*
 * Asks only whether the variable exists, so one set to an empty text still counts.
 */
#include "config/test_run.h"

#include <QtGlobal>

namespace varnek::test_run {

bool isActive() {
    return qEnvironmentVariableIsSet(kVariable);
}

}  // namespace varnek::test_run
