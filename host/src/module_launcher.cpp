/*
 * Awaits the module's entry and turns its outcome into either a filled, visible window or an exit
 * code for the event loop. Failure is checked before the window guard, so a start-up error is
 * reported even when the window has gone meanwhile.
 */
#include "module_launcher.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>

#include "host_log.h"
#include "host_window.h"
#include "monitoring/startup_frame_mark.h"

namespace varnek {

QCoro::Task<void> launchModule(HostWindow& window, ModuleEntry entry) {
    const QPointer<HostWindow> guard(&window);
    ModuleOutcome outcome;
    QString failure;
    try {
        outcome = co_await entry(window.project().arguments);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // An exception whose text is empty still gives a non-null string, so it counts as a failure.
    if (!failure.isNull()) {
        qCCritical(lcHost).noquote() << "module start-up failed:" << failure;
        QCoreApplication::exit(1);
        co_return;
    }
    if (!guard) {
        co_return;
    }
    if (!outcome.rootView) {
        QCoreApplication::exit(outcome.exitCode);
        co_return;
    }
    guard->setChildContent(std::move(outcome.rootView));
    guard->show();
    markAfterNextFrame(*guard, StartupMark::firstFrame);
}

}  // namespace varnek
