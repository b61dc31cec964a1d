#include "session/drill_sound.h"

#include "async/unawaited_task.h"
#include "state/audio_service_provider.h"
#include "state/settings_provider.h"

namespace varnek {

void playDrillSound(ProviderScope& scope, const TsunamiAlert& alert) {
    AudioService& audio = scope.read(audioServiceProvider).get();
    audio.setEnabled(scope.watch(settingsProvider)->soundEnabled);
    // The task runs on by itself: the drill goes on whether or not a sound started.
    startUnawaited(QStringLiteral("drill sound"), audio.playTsunamiDrill(alert));
}

}  // namespace varnek
