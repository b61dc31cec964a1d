/*
 * Joins the keychain store and the memory store into one shared store.
 */
#include "platform/secrets/secure_store.h"

#include "endpoints/service_endpoints.h"
#include "platform/secrets/fallback_secure_store.h"
#include "platform/secrets/keychain_secure_store.h"
#include "platform/secrets/memory_secure_store.h"

namespace varnek {

std::shared_ptr<SecureStore> SecureStore::platform() {
    // Built once, on the first call: the service name is read from the endpoints then, and later
    // calls ignore a changed one.
    static const std::shared_ptr<SecureStore> store = std::make_shared<FallbackSecureStore>(
        std::make_shared<KeychainSecureStore>(ServiceEndpoints::current().keychainService()),
        std::make_shared<MemorySecureStore>());
    return store;
}

}  // namespace varnek
