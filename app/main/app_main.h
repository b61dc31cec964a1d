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

// Begins the module's start-up work that needs neither the application object nor a window on
// threads of its own, so that it runs while the host makes them. The host calls it first.
void prepareAppMain();

// The module's entry, called by the host with its command line minus the program path.
// Runs the module's start-up and answers the root view that the host places in its top-level
// window, or none with the exit code of a process that has done its work (the host then ends).
QCoro::Task<ModuleOutcome> appMain(QStringList arguments);

}  // namespace varnek
