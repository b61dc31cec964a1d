#include "state/sources/cloud_providers.h"

#include <stdexcept>

namespace varnek {

const Provider<CloudController> cloudProvider{[](ProviderScope&) {
    return std::make_unique<CloudController>(std::make_shared<const CloudState>());
}};

const Provider<CloudAccount> cloudAccountProvider{
    [](ProviderScope&) -> std::unique_ptr<CloudAccount> {
        throw std::logic_error("cloudAccountProvider: no account session was put into the scope");
    }};

}  // namespace varnek
