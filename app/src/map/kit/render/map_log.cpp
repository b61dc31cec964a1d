/*
 * Defines lcMap once; logging filter rules match it by its string name.
 */
#include "map/kit/render/map_log.h"

namespace varnek {

Q_LOGGING_CATEGORY(lcMap, "varnek.map")

}  // namespace varnek
