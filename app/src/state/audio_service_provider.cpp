#include "state/audio_service_provider.h"

namespace varnek {

const Provider<Instance<AudioService>> audioServiceProvider{[](ProviderScope&) {
    return std::make_unique<Instance<AudioService>>(std::make_shared<AudioService>());
}};

}  // namespace varnek
