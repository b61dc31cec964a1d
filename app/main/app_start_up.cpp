#include "main/app_start_up.h"

#include <QApplication>
#include <QThreadPool>

#include <exception>
#include <stdexcept>

#include "app/production_scope.h"
#include "app/renderer_switches.h"
#include "app/station_waveform_mode.h"
#include "app/varnek_app.h"
#include "async/worker_pool.h"
#include "config/data_dir.h"
#include "config/demo_account.h"
#include "l10n/app_locale.h"
#include "main/process_trust.h"
#include "map/static_layers.h"
#include "monitoring/frame_stats.h"
#include "native/native_core.h"
#include "reactive/provider_scope.h"
#include "theme/material_icons.h"

namespace varnek {

namespace {

const QString kStatsSwitch = QStringLiteral("--stats");
const QString kStatsLogSwitch = QStringLiteral("--stats-log");
const QString kWaveformSwitch = QStringLiteral("--waveform");

}  // namespace

StartUpServices StartUpServices::process() {
    return StartUpServices{
        .frameStats = FrameStats::instance(),
        .initializeDataDir = &DataDir::initialize,
        .loadSettings = [] { return SettingsService().load(); },
        .settingsService = [] { return SettingsService(); },
        .runStationWaveformApp =
            [](QStringList arguments) {
                return station_waveform_app::runStationWaveformApp(std::move(arguments));
            },
        .installTrust = &process_trust::install,
        .initNativeCore = [] { NativeCore::tryInit(); },
        .startGeodataLoad = [] { StaticLayers::instance().ensureLoaded(); },
        .environment = QProcessEnvironment::systemEnvironment(),
    };
}

QString rendererLabel(const QStringList& arguments, const QProcessEnvironment& environment) {
    namespace switches = renderer_switches;
    const QString fallback = QString::fromLatin1(switches::kFallbackRendererWord);
    const QString requested =
        environment.value(QString::fromLatin1(switches::kRendererEnv)).toLower();
    if (requested == fallback ||
        arguments.contains(QString::fromLatin1(switches::kRendererSwitch) + QLatin1Char('=') +
                           fallback) ||
        arguments.contains(QString::fromLatin1(switches::kDisableDefaultSwitch))) {
        return QStringLiteral("Skia");
    }
    return QStringLiteral("OpenGL");
}

QCoro::Task<ModuleOutcome> runStartUp(QStringList arguments, StartUpServices services) {
    // The host has made the application object; the module's views need it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        throw std::logic_error("the module starts inside a running QApplication");
    }
    // Registers the icon font before any text is measured. Registering a font drops every font
    // the process has opened: registered at the first icon's paint, it had the CJK faces the
    // first page had opened read a second time before the first frame.
    material_icons::available();

    if (arguments.contains(kStatsSwitch) || arguments.contains(kStatsLogSwitch)) {
        services.frameStats.setRendererLabel(rendererLabel(arguments, services.environment));
        services.frameStats.setLogToConsole(arguments.contains(kStatsLogSwitch));
        services.frameStats.enable();
    }

    co_await services.initializeDataDir();

    // Only the language is taken from the file here; the terms gate publishes the rest.
    try {
        const Settings settings = co_await services.loadSettings();
        gCurrentAppLocale = appLocaleFromSetting(settings.appLanguage);
    } catch (const std::exception&) {
        // The language stays at its initial value.
    }

    // Read on a thread since the process began: the steps above ran while it read.
    services.installTrust();

    if (arguments.contains(kWaveformSwitch)) {
        station_waveform_app::WaveformStart waveform =
            co_await services.runStationWaveformApp(arguments);
        co_return ModuleOutcome{std::move(waveform.window), waveform.exitCode};
    }

    services.initNativeCore();
    // The home screen asks for the same load once the sign-in is through, seconds later on a
    // slow start; begun here it runs while the window comes up and the gates pass.
    services.startGeodataLoad();
    // Qt paints and converts large images on its own pool.
    worker::keepThreads(*QThreadPool::globalInstance());

    co_return ModuleOutcome{
        std::make_unique<VarnekApp>(makeProductionScope(), services.settingsService(),
                                    services.frameStats,
                                    DemoAccount::fromEnvironment(services.environment)),
        0};
}

}  // namespace varnek
