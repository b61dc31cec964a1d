/*
 * Lets code that includes it log under lcMap, defined in map_log.cpp.
 */
#pragma once

#include <QLoggingCategory>

namespace varnek {

Q_DECLARE_LOGGING_CATEGORY(lcMap)

}  // namespace varnek
