/*
 * Chooses between a given factory and the account's feed. The scope is read only without a
 * factory, so a page that brings its own never touches the account here.
 */
#include "ui/shakemap/shakemap_service_factory.h"

#include "reactive/provider_scope.h"
#include "services/account/cloud_account.h"
#include "services/products/shakemap/shakemap_service.h"
#include "state/sources/cloud_providers.h"

namespace varnek {

std::unique_ptr<ShakemapService> makeShakemapService(const ShakemapServiceFactory& factory,
                                                     ProviderScope& scope, Clock& clock) {
    if (factory) {
        return factory();
    }
    return makeFeedShakemapService(scope.read(cloudAccountProvider).catalogFeed(), clock);
}

}  // namespace varnek
