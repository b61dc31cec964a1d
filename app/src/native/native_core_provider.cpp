/*
 * Makes the default source, whose lookup asks for the process-wide core afresh at each call.
 */
#include "native/native_core_provider.h"

#include <memory>

#include "native/native_core.h"

namespace varnek {

const Provider<NativeCoreSource> nativeCoreProvider{[](ProviderScope&) {
    return std::make_unique<NativeCoreSource>([] { return NativeCore::instance(); });
}};

}  // namespace varnek
