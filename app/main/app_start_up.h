#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/station_waveform_mode.h"
#include "config/settings.h"
#include "config/settings_service.h"
#include "main/app_main.h"

namespace varnek {

class FrameStats;

// Everything the start-up sequence touches, so that one sequence serves the process and tests.
struct StartUpServices {
    FrameStats& frameStats;
    std::function<QCoro::Task<void>()> initializeDataDir;
    // Loads the settings file (only its language is used here); may throw.
    std::function<QCoro::Task<Settings>()> loadSettings;
    // The service the terms gate loads and publishes the settings file with.
    std::function<SettingsService()> settingsService;
    // Waveform mode: the waveform window's root view, or the code its process ends with.
    std::function<QCoro::Task<station_waveform_app::WaveformStart>(QStringList)>
        runStationWaveformApp;
    // Makes the process's trusted authorities the default of every TLS client.
    std::function<void()> installTrust;
    std::function<void()> initNativeCore;
    // Starts reading the shipped geodata on a worker: the map waits for it, the window does not.
    std::function<void()> startGeodataLoad;
    QProcessEnvironment environment;

    // The process's own: data folder, settings file, native core, system environment.
    static StartUpServices process();
};

// The module's start-up, in this strict order: frame statistics when asked for, the data
// folder, the settings file for the interface language, the trusted authorities (before the
// first TLS client: the waveform window's or the root view's), waveform mode when asked for (which
// always ends the start: a waveform process never goes on as a second full program), the
// native core, the geodata's load begun on a worker, and the root view in its provider scope.
// Answers the root view, the waveform window's, or the exit code of a waveform process that could
// not become its window.
QCoro::Task<ModuleOutcome> runStartUp(QStringList arguments, StartUpServices services);

// The renderer named by the frame statistics: "Skia" when VARNEK_RENDERER says skia in any
// letter case, or when the arguments ask for the fallback renderer; else the default one.
QString rendererLabel(const QStringList& arguments, const QProcessEnvironment& environment);

}  // namespace varnek
