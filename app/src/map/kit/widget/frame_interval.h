#pragma once

#include <QtGlobal>

namespace varnek {

// The map's animation step: one frame of a 60 Hz display.
inline constexpr qint64 kMapFrameMs = 16;

}  // namespace varnek
