#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "main/app_main.h"

namespace varnek {

class HostWindow;

// The module's entry: its arguments in, its root view (or none and an exit code) out.
using ModuleEntry = std::function<QCoro::Task<ModuleOutcome>(QStringList)>;

// Runs the module's entry with the window's arguments. Its root view goes into the window,
// which is shown only then. No root view means the process has done its work: the event loop
// ends with the module's exit code. A start-up that fails ends it with 1 and leaves the window
// unshown.
QCoro::Task<void> launchModule(HostWindow& window, ModuleEntry entry);

}  // namespace varnek
