#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include <qcoro/qcorotask.h>

#include "services/obs/obs_config.h"
#include "services/obs/obs_merge.h"
#include "services/obs/obs_status.h"

namespace varnek {

class Clock;
class ClockTimer;
class ObsClient;

// Makes OBS Studio record the screen around an active early warning: keeps a
// connection while enabled, keeps the replay buffer running, starts a recording
// and saves the replay buffer (the seconds before the alert) when a warning
// becomes active, stops after the tail time once no warning is active, and joins
// pre-roll and recording with ffmpeg when asked. Progress is the observable status.
class ObsRecorder final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRetryMs = 5'000;
    static constexpr qint64 kReplaySavedWaitMs = 10'000;
    static constexpr qint64 kStopEventWaitMs = 15'000;

    explicit ObsRecorder(Clock& clock, obs_merge::MergeLimits mergeLimits = {},
                         QObject* parent = nullptr);
    ~ObsRecorder() override;

    void configure(const ObsConfig& config);
    // Whether an early warning is active; told after every update of the event list.
    void onEewActive(bool active);
    // Stops timers and drops the connection; a recording running in OBS goes on.
    void dispose();

    const ObsStatus& status() const { return m_status; }
    const ObsConfig& config() const { return m_config; }

Q_SIGNALS:
    void statusChanged(const ObsStatus& status);

private:
    struct Session;

    void setStatus(const ObsStatus::Changes& changes);
    ObsPhase idlePhase() const;
    void dropClient();
    void armTail();
    void retryTick();
    void restartIfAlertActive();
    void onConnectionLost();

    QCoro::Task<void> connectToObs();
    QCoro::Task<void> prepareReplayBuffer(QPointer<ObsClient> client);
    QCoro::Task<void> startRecording();
    QCoro::Task<void> saveReplayBuffer(QPointer<ObsClient> client, std::shared_ptr<Session> run);
    QCoro::Task<void> finish();
    QCoro::Task<void> disable();

    Clock& m_clock;
    obs_merge::MergeLimits m_mergeLimits;
    ObsConfig m_config;
    ObsStatus m_status;
    QPointer<ObsClient> m_client;
    bool m_connecting = false;
    bool m_starting = false;
    bool m_alertActive = false;
    bool m_disposed = false;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<ClockTimer> m_tailTimer;
    std::shared_ptr<Session> m_run;
    // The finish under way (including its merge), for disabling to wait on.
    std::shared_ptr<Session> m_finishing;
};

}  // namespace varnek
