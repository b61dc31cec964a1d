#pragma once

// Names on the channel between the host program and the application module, spelled once
// for both ends.
namespace varnek::window_channel {

inline constexpr char kName[] = "varnek/window";

// Calls from the module to the host.
inline constexpr char kSetMinimizeToTray[] = "setMinimizeToTray";
inline constexpr char kHideToTray[] = "hideToTray";
inline constexpr char kShowFromTray[] = "showFromTray";
inline constexpr char kSetTopmost[] = "setTopmost";
inline constexpr char kFlash[] = "flash";
inline constexpr char kIsHidden[] = "isHidden";
inline constexpr char kQuit[] = "quit";

// Calls from the host to the module.
inline constexpr char kOnTrayOpen[] = "onTrayOpen";
inline constexpr char kOnTrayQuit[] = "onTrayQuit";

}  // namespace varnek::window_channel
