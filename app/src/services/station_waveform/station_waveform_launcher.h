#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "services/station_waveform/station_waveform_launch_request.h"

class QProcess;

namespace varnek {

class Clock;

// Starts the station waveform window as a second instance of this program and
// hands it the session token on its standard input, never on its command line.
// At most one child runs at a time: a new open ends the previous child.
class StationWaveformLauncher : public QObject {
    Q_OBJECT
public:
    // A child that ends with another code this soon after its start could not show its window.
    static constexpr qint64 kEarlyExitMs = 10'000;

    // executable: the program to start; empty for the running program itself. clock: the
    // system's when none is given.
    explicit StationWaveformLauncher(QString executable = {}, Clock* clock = nullptr,
                                     QObject* parent = nullptr);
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

Q_SIGNALS:
    // The current child ended with a code other than 0 within 10 s of its start: its window
    // could not be shown, and the station should be shown another way.
    void childEndedEarly(const StationWaveformLaunchRequest& request, int exitCode);
    // What a child wrote to its standard output or error, as it is read and dropped.
    void childOutput(const QByteArray& bytes);

private:
    QString m_executable;
    Clock& m_clock;
    QPointer<QProcess> m_currentChild;
    bool m_childRunning = false;
    qint64 m_launchGeneration = 0;
};

}  // namespace varnek
