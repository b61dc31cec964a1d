#pragma once

#include <memory>
#include <utility>

#include "reactive/provider_scope.h"
#include "services/unavailable/unavailable_dmdata_gateway.h"
#include "state/sources/dmdata_controller.h"

namespace varnek::testing {

// Gives scope a DMDATA controller whose gateway is never available: the screens
// under test run as for a user without a DMDATA account.
inline void useNoDmdata(ProviderScope& scope) {
    scope.overrideWith(dmdataControllerProvider, [](ProviderScope&) {
        return std::make_unique<DmdataController>(
            [](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
                return std::make_unique<UnavailableDmdataGateway>(std::move(onStatus));
            });
    });
}

}  // namespace varnek::testing
