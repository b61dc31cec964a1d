#pragma once

#include "monitoring/startup_trace.h"

class QWidget;

namespace varnek {

// Marks the start-up trace once the window holding `shown` has put its next frame on screen:
// a widget window paints and flushes inside its expose or update request, so the mark is
// taken from the loop right after that event. Does nothing when the mark is recorded already
// or the widget has no window yet.
void markAfterNextFrame(QWidget& shown, StartupMark mark,
                        StartupTrace& trace = StartupTrace::process());

}  // namespace varnek
