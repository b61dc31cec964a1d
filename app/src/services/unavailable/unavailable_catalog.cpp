#include "services/unavailable/unavailable_catalog.h"

namespace varnek {

std::unique_ptr<CencLatestStream> UnavailableCencService::watchLatest() {
    return std::make_unique<CencLatestStream>();
}

QCoro::Task<GroundInfo> UnavailableJshisGroundService::fetch(double, double) {
    co_return GroundInfo{};
}

}  // namespace varnek
