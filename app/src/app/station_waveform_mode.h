#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "endpoints/service_endpoints.h"

namespace varnek {

class Clock;
class DeviceIdService;
class SecureStore;

// Waveform mode of a second instance of the program: the station's waveform in a window of
// its own, for as long as the user's session lasts and the makers' service admits it. The
// session token comes on standard input, never on the command line.
namespace station_waveform_app {

// How a waveform process that cannot become the window ends.
inline constexpr int kExitUnusableRequest = 2;  // no K-NET station, or no well-formed token
inline constexpr int kExitAccessRefused = 3;    // refused by the service, or its check failed
inline constexpr qint64 kTokenWaitMs = 2'000;
inline constexpr qint64 kRecheckMs = 120'000;

// The answer of waveform mode: the window's root view when this process has become it, else
// the exit code the process ends with.
struct WaveformStart {
    std::unique_ptr<QWidget> window;
    int exitCode = 0;
};

// What waveform mode takes from its process; tests run it in theirs.
struct WaveformProcess {
    Clock& clock;
    ServiceEndpoints endpoints;
    // Where the installation key of the signed-in user is kept.
    std::shared_ptr<SecureStore> store;
    // The installation's identity, which the service's requests carry.
    std::shared_ptr<const DeviceIdService> identities;
    // The first line of standard input; none when none arrives within the limit (ms).
    std::function<QCoro::Task<std::optional<QString>>(qint64 limitMs)> readTokenLine;
    std::function<QCoro::Task<void>()> initializeDataDir;
    // Ends the running process with an exit code.
    std::function<void(int exitCode)> exit;

    static WaveformProcess current();
};

// Reads the station from the arguments and the token from standard input, asks the service
// whether the user may see waveforms, and answers the window. While it runs, the process ends
// with 0 at the session's expiry, when the window is closed, and when a check every 120 s is
// refused or fails other than for the network.
QCoro::Task<WaveformStart> runStationWaveformApp(QStringList arguments);
QCoro::Task<WaveformStart> runStationWaveformApp(QStringList arguments, WaveformProcess process);

}  // namespace station_waveform_app
}  // namespace varnek
