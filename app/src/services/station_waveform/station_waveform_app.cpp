#include "services/station_waveform/station_waveform_app.h"

#include <QLoggingCategory>

namespace varnek::station_waveform_app {

namespace {
Q_LOGGING_CATEGORY(lcWaveform, "varnek.station_waveform")
}  // namespace

QCoro::Task<std::unique_ptr<QWidget>> runStationWaveformApp(QStringList arguments) {
    // The waveform window comes with the local station network; until then no request can
    // be served, and the process starts as the full application.
    qCInfo(lcWaveform) << "waveform mode is not available; starting normally with"
                       << arguments.size() << "arguments";
    co_return std::unique_ptr<QWidget>();
}

}  // namespace varnek::station_waveform_app
