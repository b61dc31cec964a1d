#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek {

// The module's entry, called by the host with its command line minus the program path.
// Runs the module's start-up and answers the root view that the host places in its top-level
// window, or nullptr when the process has done its work without one (the host then ends).
QCoro::Task<std::unique_ptr<QWidget>> appMain(QStringList arguments);

}  // namespace varnek
