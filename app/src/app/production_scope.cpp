#include "app/production_scope.h"

#include "services/unavailable/unavailable_catalog.h"
#include "services/unavailable/unavailable_dmdata_gateway.h"
#include "state/provider_scope.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/local_ground_arv_provider.h"

namespace varnek {

std::unique_ptr<ProviderScope> makeProductionScope() {
    auto scope = std::make_unique<ProviderScope>();
    scope->overrideWith(jshisProvider, [](ProviderScope& s) {
        return std::make_unique<JshisServiceNotifier>(s, [](std::unique_ptr<CatalogFeed> feed) {
            feed->dispose();
            return std::make_unique<UnavailableJshisGroundService>();
        });
    });
    scope->overrideWith(dmdataControllerProvider, [](ProviderScope&) {
        return std::make_unique<DmdataController>(
            [](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
                return std::make_unique<UnavailableDmdataGateway>(std::move(onStatus));
            });
    });
    return scope;
}

}  // namespace varnek
