/*
 * Defines how a scope builds three cloud notifiers. The policy controller and the account session
 * both take their API client from cloudApiProvider, so whatever the scope holds there serves both.
 * The import counter works on the scope's settings instead.
 */
#include "state/sources/cloud_providers.h"

#include "config/data_dir.h"
#include "config/settings_service.h"
#include "endpoints/service_endpoints.h"
#include "platform/secrets/secure_store.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/settings_provider.h"

namespace varnek {

const Provider<CloudController> cloudProvider{[](ProviderScope& scope) {
    return std::make_unique<CloudController>(scope.read(cloudApiProvider), DataDir::writable(),
                                             ServiceEndpoints::current());
}};

const Provider<CloudAccount> cloudAccountProvider{[](ProviderScope& scope) {
    return std::make_unique<CloudAccount>(scope.read(cloudApiProvider),
                                          scope.read(clockProvider).get(), SecureStore::platform());
}};

// read hands over the settings notifier itself, not a snapshot as watch does, so the import is not
// tied to the values present when it is built.
const Provider<CloudPreferencesImport> cloudPreferencesImportProvider{[](ProviderScope& scope) {
    return std::make_unique<CloudPreferencesImport>(scope.read(settingsProvider),
                                                    std::make_shared<const SettingsService>());
}};

}  // namespace varnek
