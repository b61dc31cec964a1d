#pragma once

namespace varnek {

class ProviderScope;
struct TsunamiAlert;

// Sounds a drill tsunami alert on the program's sound player, switched on or
// off by the current sound setting first; does not wait for the sound.
void playDrillSound(ProviderScope& scope, const TsunamiAlert& alert);

}  // namespace varnek
