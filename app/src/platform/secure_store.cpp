/*
 * Composes the shared store from a keychain store and an in-memory one.
 */
#include "platform/secure_store.h"

#include "platform/fallback_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "services/service_endpoints.h"

namespace varnek {

std::shared_ptr<SecureStore> SecureStore::platform() {
    // Initialised by the first caller, which C++ makes thread-safe; every later caller shares this
    // object and its service name.
    static const std::shared_ptr<SecureStore> store = std::make_shared<FallbackSecureStore>(
        std::make_shared<KeychainSecureStore>(ServiceEndpoints::current().keychainService()),
        std::make_shared<MemorySecureStore>());
    return store;
}

}  // namespace varnek
