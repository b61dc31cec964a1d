/*
 * Builds the provider scope for the running program by overriding the ground data, CENC and DMDATA
 * providers with ones backed by real services. Each override reads the clock from the scope it is
 * given and passes on a factory that makes the service itself. Besides filling the scope, the
 * function sets the transfers of the process-wide peer cache, so a call has an effect beyond the
 * object it returns.
 */
#include "app/production_scope.h"

#include "config/data_dir.h"
#include "endpoints/service_endpoints.h"
#include "platform/secrets/secure_store.h"
#include "reactive/provider_scope.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "services/peers/rtc/rtc_peer_transfers.h"
#include "services/peers/shared_peer_cache.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "services/products/jshis/feed_jshis_ground_service.h"
#include "services/products/jshis/jshis_ground_cache_file.h"
#include "state/clock_provider.h"
#include "state/sources/cenc_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/local_ground_arv_provider.h"

namespace varnek {

std::unique_ptr<ProviderScope> makeProductionScope() {
    auto scope = std::make_unique<ProviderScope>();
    // Peer sharing hands payloads over WebRTC where no LAN path exists.
    SharedPeerCache::process().setTransfers(std::make_shared<RtcPeerTransfers>(Clock::system()));
    scope->overrideWith(jshisProvider, [](ProviderScope& s) {
        // The factory below captures the Clock object itself by reference, not this local name, so
        // it stays usable after this lambda returns. The clock must outlive the notifier and the
        // services made with it.
        Clock& clock = s.read(clockProvider).get();
        return std::make_unique<JshisServiceNotifier>(
            s, [&clock](std::unique_ptr<CatalogFeed> feed) {
                // Takes over the feed it is handed and adds the default path of the cache file.
                return std::make_unique<FeedJshisGroundService>(
                    std::move(feed), clock, jshis_ground_cache_file::defaultPath());
            });
    });
    scope->overrideWith(cencServiceProvider, [](ProviderScope& s) {
        Clock& clock = s.read(clockProvider).get();
        return std::make_unique<CencServiceNotifier>(
            s, [&clock](std::unique_ptr<CatalogFeed> feed) {
                // Built like the ground service above, but without a cache file.
                return std::make_unique<FeedCencService>(std::move(feed), clock);
            });
    });
    scope->overrideWith(dmdataControllerProvider, [](ProviderScope& s) {
        Clock& clock = s.read(clockProvider).get();
        return std::make_unique<DmdataController>(
            [&clock](DmdataGateway::FeedCallback onFeed, DmdataGateway::StatusCallback onStatus) {
                // Read when a gateway is made, not when the scope is built, so hosts and TLS
                // configuration are those current at that moment.
                const ServiceEndpoints& endpoints = ServiceEndpoints::current();
                return std::make_unique<DmdataLiveGateway>(
                    clock,
                    DmdataHosts{endpoints.dmdataAuthBase, endpoints.dmdataApiBase,
                                endpoints.tlsConfiguration()},
                    DmdataCredentialStore(
                        SecureStore::platform(),
                        DataDir::join(DataDir::writable(),
                                      QString::fromLatin1(DmdataCredentialStore::kLegacyFileName))),
                    std::move(onFeed), std::move(onStatus));
            });
    });
    return scope;
}

}  // namespace varnek
