#include <QApplication>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QTimer>

#include "async/deferred.h"
#include "host_icon.h"
#include "host_project.h"
#include "host_switches.h"
#include "host_window.h"
#include "main/app_main.h"
#include "module_launcher.h"
#include "monitoring/startup_trace.h"
#include "platform/heap_retention.h"
#include "system_tray_icon.h"
#include "tray_controller.h"

// Attaching a console and initialising COM are Windows-only steps with no part on other
// systems; Qt brings its own per-monitor DPI awareness.
int main(int argc, char** argv) {
    using namespace varnek;
    StartupTrace::process().mark(StartupMark::main);
    heap_retention::retainFreedHeap();
    // Debug lines are for whoever works on the program, and some come with every frame; a
    // user's console says what happened. QT_LOGGING_RULES="varnek.*.debug=true" shows them.
    QLoggingCategory::setFilterRules(QStringLiteral("varnek.*.debug=false"));
    const HostProject project =
        HostProject::fromCommandLine(host_switches::getCommandLineArguments(argc, argv),
                                     QProcessEnvironment::systemEnvironment());
    applyRenderingDecisions(project);
    if (project.arguments.contains(QLatin1String(kStartupTraceSwitch)) ||
        host_switches::isEnvTruthy(QProcessEnvironment::systemEnvironment(),
                                   QLatin1String(kStartupTraceEnv))) {
        StartupTrace::process().print({});
    }

    QApplication app(argc, argv);
    prepareAppMain();
    // Whether closing the window ends the program is the window's and the tray's decision.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(host_icon::appIcon());

    TrayController tray(std::make_unique<SystemTrayIcon>(QApplication::windowIcon()));
    HostWindow window(project, tray);
    window.createWindow(QStringLiteral("Dovran防灾"), QPoint(10, 10), QSize(1280, 720));
    window.setQuitOnClose(true);
    // Started from the running loop, so that a module that ends at once can end the loop.
    QTimer::singleShot(0, &window, [&window] { launchModule(window, &appMain); });
    const int exitCode = QApplication::exec();
    // The module goes while the application still runs what its teardown ended, such as a
    // request that was on the wire.
    window.closeChildContent();
    runPostedResumes();
    return exitCode;
}
