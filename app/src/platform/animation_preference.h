#pragma once

namespace varnek::animation_preference {

// Whether the desktop asks programs to leave decorative animation out. Windows' switch for
// interface effects reaches Qt as its general UI effect; the other desktops give Qt no such
// switch, so there animations stay on.
bool platformDisablesAnimations();

}  // namespace varnek::animation_preference
