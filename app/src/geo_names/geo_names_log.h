#pragma once

#include <QLoggingCategory>

namespace varnek {

// Epicentre regions and the overseas gazetteer.
Q_DECLARE_LOGGING_CATEGORY(lcGeoNames)

}  // namespace varnek
