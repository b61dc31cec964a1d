/*
 * Turns the arguments and environment into two rendering choices and passes the renderer choice to
 * Qt as an application attribute. fromCommandLine gives both deciders the same inputs and keeps
 * their results beside the arguments; applyRenderingDecisions reads them from there and only logs
 * the GPU preference. The sources combine differently: any one of them can force the fallback
 * renderer, while a GPU word in the environment hides the switch.
 */
#include "host_project.h"

#include <QCoreApplication>

#include "app/renderer_switches.h"
#include "host_log.h"
#include "host_switches.h"

namespace varnek {

namespace switches = renderer_switches;

namespace {

const QString kGpuEnv = QStringLiteral("VARNEK_GPU");
const QString kGpuSwitch = QStringLiteral("--gpu");

}  // namespace

HostProject HostProject::fromCommandLine(QStringList arguments,
                                         const QProcessEnvironment& environment) {
    HostProject project;
    project.rendererRequest = decideRendererRequest(arguments, environment);
    project.gpuPreference = decideGpuPreference(arguments, environment);
    // The move comes last because both deciders read the list; moved earlier, they could find it
    // without its switches.
    project.arguments = std::move(arguments);
    return project;
}

RendererRequest decideRendererRequest(const QStringList& arguments,
                                      const QProcessEnvironment& environment) {
    const QString fallbackWord = QString::fromLatin1(switches::kFallbackRendererWord);
    const bool disabledByEnv =
        host_switches::isEnvTruthy(environment, QString::fromLatin1(switches::kDisableDefaultEnv));
    const QString envRenderer =
        host_switches::readEnv(environment, QString::fromLatin1(switches::kRendererEnv));
    const QString switchRenderer =
        host_switches::getSwitchValue(arguments, QString::fromLatin1(switches::kRendererSwitch));

    // The environment's word is lowered before it is compared, but the switch's word has to match
    // in exact case.
    if (disabledByEnv || envRenderer.toLower() == fallbackWord || switchRenderer == fallbackWord ||
        arguments.contains(QString::fromLatin1(switches::kDisableDefaultSwitch))) {
        return RendererRequest::Fallback;
    }
    return RendererRequest::Default;
}

GpuPreference decideGpuPreference(const QStringList& arguments,
                                  const QProcessEnvironment& environment) {
    // With VARNEK_GPU=fast and --gpu=low the result is HighPerformance: "fast" is not empty, so
    // the switch is not read, and it matches no choice below. A value over 63 characters reads as
    // empty and lets the switch decide.
    QString word = host_switches::readEnv(environment, kGpuEnv).toLower();
    if (word.isEmpty()) {
        word = host_switches::getSwitchValue(arguments, kGpuSwitch).toLower();
    }
    if (word == QLatin1String("low") || word == QLatin1String("lowpower") ||
        word == QLatin1String("integrated")) {
        return GpuPreference::LowPower;
    }
    if (word == QLatin1String("auto") || word == QLatin1String("default") ||
        word == QLatin1String("none")) {
        return GpuPreference::NoPreference;
    }
    return GpuPreference::HighPerformance;
}

void applyRenderingDecisions(const HostProject& project) {
    // Widgets paint in software either way; the choice reaches every OpenGL surface Qt makes.
    QCoreApplication::setAttribute(project.rendererRequest == RendererRequest::Fallback
                                       ? Qt::AA_UseSoftwareOpenGL
                                       : Qt::AA_UseDesktopOpenGL);
    // Qt has no GPU choice for its surfaces; the preference stays in the project description.
    qCDebug(lcHost) << "renderer request" << static_cast<int>(project.rendererRequest)
                    << "GPU preference" << static_cast<int>(project.gpuPreference);
}

}  // namespace varnek
