#include "exit_code.h"

#include <QApplication>
#include <QTimer>

namespace varnek::testing {

int exitCodeOf(const std::function<void()>& action) {
    // exec rather than a local QEventLoop: an exit outside exec would stick to the thread and
    // end every later loop of the test program at once.
    QTimer::singleShot(0, [&action] {
        QCoreApplication::exit(kKeptRunning);
        action();
    });
    return QApplication::exec();
}

}  // namespace varnek::testing
