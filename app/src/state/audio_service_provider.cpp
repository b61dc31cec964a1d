/*
 * Builds the sound player from the scope's clock, a Qt sound output it owns and the standard sound
 * folders, held through shared ownership.
 */
#include "state/audio_service_provider.h"

#include "platform/audio/qt_sound_output.h"
#include "state/clock_provider.h"

namespace varnek {

const Provider<Instance<AudioService>> audioServiceProvider{[](ProviderScope& scope) {
    Clock& clock = scope.read(clockProvider).get();
    return std::make_unique<Instance<AudioService>>(std::make_shared<AudioService>(
        clock, std::make_unique<QtSoundOutput>(), SoundFolders::standard()));
}};

}  // namespace varnek
