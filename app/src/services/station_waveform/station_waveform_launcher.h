#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "services/station_waveform/station_waveform_launch_request.h"

class QProcess;

namespace varnek {

// Starts the station waveform window as a second instance of this program and
// hands it the session token on its standard input, never on its command line.
// At most one child runs at a time: a new open ends the previous child.
class StationWaveformLauncher : public QObject {
    Q_OBJECT
public:
    // executable: the program to start; empty for the running program itself.
    explicit StationWaveformLauncher(QString executable = {}, QObject* parent = nullptr);
    ~StationWaveformLauncher() override;

    // The launcher of the process.
    static StationWaveformLauncher& instance();

    // True once a child was started and handed the token; false when the
    // station has no waveform, a newer open or a kill overtook this one, or
    // the start failed.
    QCoro::Task<bool> open(StationWaveformLaunchRequest request, QString token);
    // Ends the current child, if any, and voids every open still in progress.
    void kill();

    bool childRunning() const { return m_childRunning; }

private:
    QString m_executable;
    QPointer<QProcess> m_currentChild;
    bool m_childRunning = false;
    qint64 m_launchGeneration = 0;
};

}  // namespace varnek
