/*
 * Defines the logging category lcGeoNames that the header declares.
 */
#include "geo_names/geo_names_log.h"

namespace varnek {

Q_LOGGING_CATEGORY(lcGeoNames, "varnek.core.geonames")

}  // namespace varnek
