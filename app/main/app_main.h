#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek {

// What the module's start-up leaves to the host.
struct ModuleOutcome {
    // The view for the host's top-level window; none when the process has done its work.
    std::unique_ptr<QWidget> rootView;
    // Without a root view: the code the process ends with.
    int exitCode = 0;
};

// Begins the module's start-up work that needs no window on threads of its own, so that it runs
// while the host makes its window. The host calls it as soon as the application object exists:
// the work loads Qt plugins, whose search paths the application object's making resets
// unguarded (a read on another thread before then crashed one start in ten under load).
void prepareAppMain();

// The module's entry, called by the host with its command line minus the program path.
// Runs the module's start-up and answers the root view that the host places in its top-level
// window, or none with the exit code of a process that has done its work (the host then ends).
QCoro::Task<ModuleOutcome> appMain(QStringList arguments);

}  // namespace varnek
