#include "platform/secure_store.h"

#include "platform/fallback_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"

namespace varnek {

std::shared_ptr<SecureStore> SecureStore::platform() {
    static const std::shared_ptr<SecureStore> store = std::make_shared<FallbackSecureStore>(
        std::make_shared<KeychainSecureStore>(QStringLiteral("Varnek")),
        std::make_shared<MemorySecureStore>());
    return store;
}

}  // namespace varnek
