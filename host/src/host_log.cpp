#include "host_log.h"

namespace varnek {

Q_LOGGING_CATEGORY(lcHost, "varnek.host")

}  // namespace varnek
