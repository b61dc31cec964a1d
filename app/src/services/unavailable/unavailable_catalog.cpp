#include "services/unavailable/unavailable_catalog.h"

namespace varnek {

std::unique_ptr<CencLatestStream> UnavailableCencService::watchLatest() {
    return std::make_unique<CencLatestStream>();
}

}  // namespace varnek
