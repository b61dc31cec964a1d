#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek::station_waveform_app {

// Waveform mode of a second process: the root view of the station waveform window when this
// process has become that window, none when waveform mode cannot start and the caller goes
// on with a normal start.
QCoro::Task<std::unique_ptr<QWidget>> runStationWaveformApp(QStringList arguments);

}  // namespace varnek::station_waveform_app
