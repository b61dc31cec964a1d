/*
 * Records with OBS while an alert is active, and for a tail after it, then joins the saved replay
 * clip and the recording. Settings and alert reports start coroutines that connect, start, save
 * the replay, finish and disable. They share m_client, m_run, m_finishing and the m_connecting and
 * m_starting flags, and recheck this state after a wait because it may have changed. A Session
 * carries one run from start to finish, and its deferred values link the coroutines. The retry
 * timer reconnects, or starts a recording that an active alert still lacks.
 */
#include "services/obs/obs_recorder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "async/timed_wait.h"
#include "clock/clock.h"
#include "services/obs/obs_client.h"
#include "services/obs/obs_exception.h"

namespace varnek {

namespace {

using nlohmann::json;

constexpr int kAuthenticationFailedCode = 4009;
const char* const kOutputStopped = "OBS_WEBSOCKET_OUTPUT_STOPPED";

// Coroutines are started and left to run; each checks that the recorder still
// lives after every wait.
void launch(QCoro::Task<void>&& task) {
    // A QCoro task runs up to its first real wait before it is handed over here, so flags such as
    // m_connecting are already set when launch returns.
    Q_UNUSED(task);
}

// The parameters are taken by value because the coroutine outlives the caller's arguments. A
// client deleted meanwhile shows as a null pointer and is reported as an ObsException, like a
// refused request.
QCoro::Task<json> ask(QPointer<ObsClient> client, QString requestType,
                      std::optional<json> requestData = std::nullopt) {
    if (!client) {
        throw ObsException(QStringLiteral("not connected"));
    }
    json response = co_await client->request(std::move(requestType), std::move(requestData));
    co_return response;
}

bool isTrue(const json& object, const char* key) {
    return object.is_object() && object.value(key, json()) == json(true);
}

// A non-empty text member, or none.
std::optional<QString> pathIn(const json& object, const char* key) {
    const json value = object.is_object() ? object.value(key, json()) : json();
    if (!value.is_string() || value.get<std::string>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get<std::string>());
}

// A string is returned without the quotes dump() would add, so "20" and 20 both become 20 and can
// be parsed alike. A null becomes the text null, which toInt rejects.
QString textForm(const json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

// Two pairs that each begin with a string make nlohmann build an object here, not an array.
json profileParameter(const char* category, const char* name) {
    return json{{"parameterCategory", category}, {"parameterName", name}};
}

}  // namespace

// One recording from its start to the end of its merge. Coroutines hold it by shared pointer, so
// it stays valid after m_run has moved on to a newer run.
struct ObsRecorder::Session {
    explicit Session(bool ownedRun) : owned(ownedRun) {}
    ~Session() { QObject::disconnect(subscription); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether this program started the recording (a found one is never stopped).
    const bool owned;
    // Set before the first wait of finish, so that a second finish for the same run returns at
    // once and no new tail is armed.
    bool finishing = false;
    // The replay clip's path once saved; absent when no save was started.
    std::shared_ptr<Deferred<std::optional<QString>>> replaySaved;
    // OBS's report that the recording stopped, with its output path.
    const std::shared_ptr<Deferred<std::optional<QString>>> stopped =
        Deferred<std::optional<QString>>::create();
    // Settled when the finish (with its merge) has reported.
    const std::shared_ptr<Deferred<void>> finished = Deferred<void>::create();
    // Listens for the stop event with the client as its context; without the disconnect in the
    // destructor it would last as long as the client.
    QMetaObject::Connection subscription;
};

ObsRecorder::ObsRecorder(Clock& clock, obs_merge::MergeLimits mergeLimits, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_mergeLimits(mergeLimits),
      m_retryTimer(clock.createTimer()),
      m_tailTimer(clock.createTimer()) {
    m_tailTimer->setSingleShot(true);
    QObject::connect(m_retryTimer.get(), &ClockTimer::timeout, this, &ObsRecorder::retryTick);
    QObject::connect(m_tailTimer.get(), &ClockTimer::timeout, this, [this] { launch(finish()); });
}

ObsRecorder::~ObsRecorder() {
    dispose();
}

void ObsRecorder::configure(const ObsConfig& config) {
    if (m_disposed) {
        return;
    }
    const ObsConfig old = std::exchange(m_config, config);
    if (config.enabled) {
        // With the connection unchanged, replacing m_config is enough: tail length, merge switch
        // and ffmpeg path are read when they are needed.
        if (old.enabled && old.sameConnection(config)) {
            return;
        }
        dropClient();
        if (!m_retryTimer->isActive()) {
            m_retryTimer->start(kRetryMs);
        }
        // If an attempt is still running, this call returns at once, and that attempt finds itself
        // stale and starts the new one.
        launch(connectToObs());
    } else if (old.enabled) {
        launch(disable());
    }
}

void ObsRecorder::onEewActive(bool active) {
    if (m_disposed) {
        return;
    }
    // Kept even while disabled, so that a later connection can start recording for an alert that
    // is already active.
    m_alertActive = active;
    if (!m_config.enabled) {
        return;
    }
    if (active) {
        // An alert that returns during the tail continues the same recording. Once finish has
        // begun, the run is left to end, and restartIfAlertActive then starts a new one.
        m_tailTimer->stop();
        if (!m_run && !m_starting) {
            launch(startRecording());
        }
    } else if (m_run && !m_run->finishing && !m_tailTimer->isActive()) {
        // A running tail is left alone: repeated "no warning" reports do not push the end away.
        armTail();
    }
}

void ObsRecorder::dispose() {
    if (m_disposed) {
        return;
    }
    // Set first, so that whatever the steps below wake up sees a disposed recorder and reports no
    // status.
    m_disposed = true;
    m_retryTimer->stop();
    m_tailTimer->stop();
    dropClient();
    // Waits on the run end now instead of at their time-outs.
    for (const auto& run : {m_run, m_finishing}) {
        if (run) {
            run->stopped->resolve(std::nullopt);
            run->finished->resolve();
        }
    }
}

void ObsRecorder::setStatus(const ObsStatus::Changes& changes) {
    if (m_disposed) {
        return;
    }
    m_status = m_status.copyWith(changes);
    Q_EMIT statusChanged(m_status);
}

ObsPhase ObsRecorder::idlePhase() const {
    return m_client ? ObsPhase::ready : ObsPhase::offline;
}

void ObsRecorder::dropClient() {
    if (ObsClient* client = m_client.data()) {
        m_client = nullptr;
        // Its `done` now fires for a client that is no longer current, and is ignored.
        client->close();
        client->deleteLater();
    }
}

void ObsRecorder::armTail() {
    m_tailTimer->stop();
    // A negative setting counts as 0 and ends the recording at once, without the timer.
    const int tailSeconds = std::max(m_config.tailSeconds, 0);
    if (tailSeconds == 0) {
        launch(finish());
        return;
    }
    // Widened before multiplying: 3,000,000 seconds are 3,000,000,000 ms, more than an int holds.
    m_tailTimer->start(qint64{tailSeconds} * 1000);
}

void ObsRecorder::retryTick() {
    if (m_disposed || !m_config.enabled) {
        return;
    }
    // With a client present, the tick serves a recording that failed to start while the alert goes
    // on.
    if (!m_client && !m_connecting) {
        launch(connectToObs());
    } else {
        restartIfAlertActive();
    }
}

void ObsRecorder::restartIfAlertActive() {
    if (m_alertActive && !m_run && !m_starting && !m_disposed && m_config.enabled) {
        launch(startRecording());
    }
}

void ObsRecorder::onConnectionLost() {
    if (ObsClient* client = m_client.data()) {
        m_client = nullptr;
        // This can run inside the client's own done signal, so the object must not be deleted
        // before control is back in the event loop.
        client->deleteLater();
    }
    if (m_disposed || !m_config.enabled) {
        return;
    }
    ObsStatus::Changes changes{.note = ObsNote::connectionLost};
    // During a run the phase stays as it is; the run remains in m_run, and a reconnect before its
    // tail ends lets finish send StopRecord.
    if (!m_run) {
        changes.phase = ObsPhase::offline;
    }
    setStatus(changes);
}

QCoro::Task<void> ObsRecorder::connectToObs() {
    if (m_connecting || m_client || m_disposed || !m_config.enabled) {
        co_return;
    }
    m_connecting = true;
    if (!m_run) {
        setStatus({.phase = ObsPhase::connecting});
    }
    // A copy, because m_config may be replaced during the wait; comparing the two afterwards shows
    // whether the attempt is stale.
    const ObsConfig attempt = m_config;
    auto* client = new ObsClient(attempt.host, attempt.port, attempt.password, m_clock);
    client->setParent(this);
    const QPointer<ObsClient> guard(client);
    const AliveGuard alive(this);
    std::optional<ObsException> failure;
    try {
        co_await client->connect();
    } catch (const ObsException& error) {
        failure = error;
    }
    // The recorder may have been destroyed during the wait, so no member may be touched before
    // this check.
    if (!alive) {
        co_return;
    }
    // Cleared before the stale case below, where the new connectToObs would otherwise return at
    // its first check.
    m_connecting = false;
    // Settings that changed the connection during the attempt make it stale: its
    // outcome belongs to the old address, so the current one is tried instead.
    const bool stale = !attempt.sameConnection(m_config);
    if (failure || m_disposed || !m_config.enabled || stale) {
        if (guard) {
            guard->close();
            guard->deleteLater();
        }
        if (m_disposed || !m_config.enabled) {
            co_return;
        }
        if (stale) {
            launch(connectToObs());
            co_return;
        }
        // Failure holds a value here: disposed, disabled and stale attempts have all returned
        // above.
        ObsStatus::Changes changes{.detail = failure->message(),
                                   .note = failure->code() == kAuthenticationFailedCode
                                               ? ObsNote::authFailed
                                               : ObsNote::unreachable};
        if (!m_run) {
            changes.phase = ObsPhase::offline;
        }
        setStatus(changes);
        co_return;
    }

    m_client = client;
    QObject::connect(client, &ObsClient::done, this, [this, client] {
        if (m_client == client) {
            onConnectionLost();
        }
    });
    // A connection that ended before the handler was attached sends no further done signal to it,
    // so the state is asked for directly.
    if (client->isDone()) {
        onConnectionLost();
        co_return;
    }
    co_await prepareReplayBuffer(guard);
    // The client may have been lost or replaced while the replay buffer was being prepared; then
    // the status belongs to another connection.
    if (!alive || !guard || m_client != guard) {
        co_return;
    }
    // Only notes about the connection are cleared, so a noReplayBuffer note just set by
    // prepareReplayBuffer stays visible.
    if (m_status.note == ObsNote::unreachable || m_status.note == ObsNote::authFailed ||
        m_status.note == ObsNote::connectionLost) {
        setStatus({.detail = QString(), .note = ObsNote::none});
    }
    setStatus({.phase = m_run ? ObsPhase::recording : ObsPhase::ready});
    restartIfAlertActive();
}

QCoro::Task<void> ObsRecorder::prepareReplayBuffer(QPointer<ObsClient> client) {
    const AliveGuard alive(this);
    try {
        const json state = co_await ask(client, QStringLiteral("GetReplayBufferStatus"));
        if (!isTrue(state, "outputActive")) {
            co_await ask(client, QStringLiteral("StartReplayBuffer"));
        }
    } catch (const ObsException& error) {
        if (!alive) {
            co_return;
        }
        // No return here: the replay length is still asked for, since it comes from the profile
        // and not from the running buffer.
        setStatus({.detail = error.message(), .note = ObsNote::noReplayBuffer});
    }
    if (!alive) {
        co_return;
    }

    std::optional<int> seconds;
    try {
        const json mode = co_await ask(client, QStringLiteral("GetProfileParameter"),
                                       profileParameter("Output", "Mode"));
        const bool advanced =
            textForm(mode.value("parameterValue", json())).toLower() == QStringLiteral("advanced");
        // The output mode decides which profile section holds the length, so the mode has to be
        // asked for first.
        const json length =
            co_await ask(client, QStringLiteral("GetProfileParameter"),
                         profileParameter(advanced ? "AdvOut" : "SimpleOutput", "RecRBTime"));
        json value = length.value("parameterValue", json());
        // A null value means falling back to the default that OBS sends along. For example, a null
        // value with the default "20" gives 20 seconds.
        if (value.is_null()) {
            value = length.value("defaultParameterValue", json());
        }
        bool parsed = false;
        const int number = textForm(value).toInt(&parsed, 10);
        if (parsed) {
            seconds = number;
        }
    } catch (const ObsException&) {
        // No length: the status keeps the one it had.
    }
    if (alive && seconds) {
        setStatus({.replaySeconds = std::optional<int>(seconds)});
    }
}

QCoro::Task<void> ObsRecorder::startRecording() {
    if (m_starting || m_run || m_disposed || !m_config.enabled) {
        co_return;
    }
    if (!m_client) {
        if (!m_connecting) {
            // Nothing is queued for later: connectToObs ends with restartIfAlertActive, which
            // comes back here if the alert is still active.
            launch(connectToObs());
        }
        co_return;
    }
    m_starting = true;
    const QPointer<ObsClient> client = m_client;
    const AliveGuard alive(this);
    try {
        const json record = co_await ask(client, QStringLiteral("GetRecordStatus"));
        if (!alive) {
            co_return;
        }
        if (isTrue(record, "outputActive")) {
            // A recording found running is followed but not owned, so finish will only let go of
            // it and never send StopRecord.
            m_run = std::make_shared<Session>(false);
            setStatus({.note = ObsNote::alreadyRecording, .phase = ObsPhase::recording});
            m_starting = false;
            co_return;
        }
        bool replayAvailable = false;
        // A separate try, so that a failed replay query costs only the clip and the recording
        // still starts.
        try {
            const json replay = co_await ask(client, QStringLiteral("GetReplayBufferStatus"));
            replayAvailable = isTrue(replay, "outputActive");
        } catch (const ObsException&) {
            replayAvailable = false;
        }
        if (!alive) {
            co_return;
        }
        auto run = std::make_shared<Session>(true);
        if (client) {
            // Subscribed before StartRecord, so a stop soon after the start is not missed. The
            // handler holds only the deferred value, not the Session, which could not be destroyed
            // otherwise while the handler exists.
            run->subscription = QObject::connect(
                client, &ObsClient::serverEvent, client,
                [stopped = run->stopped](const ObsEvent& event) {
                    if (event.eventType == QStringLiteral("RecordStateChanged") &&
                        event.eventData.value("outputState", json()) == json(kOutputStopped)) {
                        stopped->resolve(pathIn(event.eventData, "outputPath"));
                    }
                });
        }
        co_await ask(client, QStringLiteral("StartRecord"));
        if (!alive) {
            co_return;
        }
        // Set only after OBS accepted StartRecord; a refusal leaves m_run empty, so the retry
        // timer can try again.
        m_run = run;
        setStatus({.detail = QString(), .note = ObsNote::none, .phase = ObsPhase::recording});
        if (replayAvailable) {
            // Created before the coroutine is launched, because finish takes an empty pointer to
            // mean that no clip is coming.
            run->replaySaved = Deferred<std::optional<QString>>::create();
            launch(saveReplayBuffer(client, run));
        } else {
            setStatus({.note = ObsNote::noReplayBuffer});
        }
    } catch (const ObsException& error) {
        if (!alive) {
            co_return;
        }
        setStatus({.detail = error.message(), .note = ObsNote::startFailed, .phase = idlePhase()});
    }
    m_starting = false;
    // If the alert ended while the start was pending, onEewActive found no run and armed no tail,
    // so it is armed here.
    if (m_run && !m_alertActive) {
        armTail();
    }
}

QCoro::Task<void> ObsRecorder::saveReplayBuffer(QPointer<ObsClient> client,
                                                std::shared_ptr<Session> run) {
    const AliveGuard alive(this);
    // The wait for the event begins before the request, so a quick event is not missed.
    const auto saved = Deferred<std::optional<QString>>::create();
    const std::unique_ptr<ClockTimer> deadline = m_clock.createTimer();
    deadline->setSingleShot(true);
    // The timer is also the context of the connections below, so they all end when this coroutine
    // releases it.
    QObject::connect(deadline.get(), &ClockTimer::timeout, deadline.get(),
                     [saved] { saved->resolve(std::nullopt); });
    if (client) {
        QObject::connect(client, &ObsClient::serverEvent, deadline.get(),
                         [saved](const ObsEvent& event) {
                             if (event.eventType == QStringLiteral("ReplayBufferSaved")) {
                                 saved->resolve(pathIn(event.eventData, "savedReplayPath"));
                             }
                         });
        // A lost connection can bring no more events, so the wait ends without a path instead of
        // lasting until the deadline.
        QObject::connect(client, &ObsClient::done, deadline.get(),
                         [saved] { saved->resolve(std::nullopt); });
    }
    // Started before the request, so the limit covers the answer and the event together.
    deadline->start(kReplaySavedWaitMs);

    std::optional<QString> path;
    try {
        co_await ask(client, QStringLiteral("SaveReplayBuffer"));
        path = co_await saved->wait();
    } catch (const ObsException&) {
        path.reset();
    }
    if (alive && !path) {
        setStatus({.detail = QStringLiteral("SaveReplayBuffer"), .note = ObsNote::noReplayBuffer});
    }
    // Settled on success, failure and even after the recorder is gone, because finish waits for it
    // without a time limit of its own.
    run->replaySaved->resolve(path);
}

QCoro::Task<void> ObsRecorder::finish() {
    const std::shared_ptr<Session> run = m_run;
    if (!run || run->finishing || m_disposed) {
        co_return;
    }
    m_tailTimer->stop();
    run->finishing = true;
    // Lets disable and dispose reach the run after m_run has been cleared for the merge.
    m_finishing = run;
    const AliveGuard alive(this);
    // The clock outlives the recorder; read here, it stays usable after any wait.
    Clock& clock = m_clock;
    // Uses the recorder's members, so it may be called only after an alive check. The comparison
    // keeps a newer run in m_finishing from being cleared by an older one.
    const auto reported = [this, run] {
        if (m_finishing == run) {
            m_finishing.reset();
        }
        run->finished->resolve();
    };

    if (!run->owned) {
        m_run.reset();
        setStatus({.phase = idlePhase()});
        reported();
        restartIfAlertActive();
        co_return;
    }

    setStatus({.phase = ObsPhase::finishing});
    std::optional<QString> output;
    try {
        if (!m_client) {
            throw ObsException(QStringLiteral("not connected"));
        }
        // If the stop event already came, for instance because the recording was stopped in OBS
        // itself, StopRecord is not sent.
        if (!run->stopped->isSettled()) {
            const json response = co_await ask(m_client, QStringLiteral("StopRecord"));
            output = pathIn(response, "outputPath");
        }
        const std::function<void()> stopTimedOut = [stopped = run->stopped] {
            stopped->resolve(std::nullopt);
        };
        // The path in the stop event wins over the one in the StopRecord answer. If the event does
        // not come in time, the answer's path remains.
        const std::optional<QString> stoppedPath = co_await waitAtMost<std::optional<QString>>(
            clock, run->stopped, kStopEventWaitMs, stopTimedOut);
        if (stoppedPath) {
            output = stoppedPath;
        }
    } catch (const ObsException& error) {
        if (alive && !run->stopped->isSettled()) {
            setStatus({.detail = error.message(), .note = ObsNote::stopFailed});
        }
    }
    // Reached without a path when the request failed or the client was gone; a stop event that
    // arrived earlier may still supply it.
    if (!output && run->stopped->isSettled() && !run->stopped->hasFailed()) {
        // Settled values are handed over at once: this does not wait.
        output = co_await run->stopped->wait();
    }
    std::optional<QString> replayPath;
    // The clip may still be on its way when the tail is short, so its result is awaited before
    // choosing what to do.
    if (run->replaySaved) {
        replayPath = co_await run->replaySaved->wait();
    }
    if (!alive) {
        co_return;
    }
    // Released before the merge, which can take minutes, so that a new alert can start its own
    // recording meanwhile.
    if (m_run == run) {
        m_run.reset();
    }
    QObject::disconnect(run->subscription);

    if (!output) {
        // Only the phase changes, so a stopFailed note and its detail set above stay visible.
        setStatus({.phase = idlePhase()});
        reported();
        restartIfAlertActive();
        co_return;
    }
    if (m_config.merge && replayPath) {
        setStatus({.phase = ObsPhase::merging});
        const ObsMergeResult merged = co_await obs_merge::ffmpegConcat(
            clock, m_config.ffmpegPath, *replayPath, *output, m_mergeLimits);
        if (!alive || m_disposed) {
            co_return;
        }
        // A warning during the merge may have started the next recording already.
        const ObsPhase phase = m_run ? ObsPhase::recording : idlePhase();
        if (merged.ok()) {
            setStatus({.detail = *merged.path,
                       .lastOutput = *merged.path,
                       .note = ObsNote::merged,
                       .phase = phase});
        } else {
            // The detail names the error and both parts, for example "no-ffmpeg | <clip> |
            // <recording>", since the two files still exist separately.
            setStatus({.detail = *merged.error + QStringLiteral(" | ") + *replayPath +
                                 QStringLiteral(" | ") + *output,
                       .lastOutput = *output,
                       .note = ObsNote::mergeFailed,
                       .phase = phase});
        }
    } else if (!replayPath) {
        setStatus({.detail = *output,
                   .lastOutput = *output,
                   .note = ObsNote::saved,
                   .phase = idlePhase()});
    } else {
        setStatus({.detail = *replayPath + QStringLiteral(" | ") + *output,
                   .lastOutput = *output,
                   .note = ObsNote::savedParts,
                   .phase = idlePhase()});
    }
    // The run is reported after its final status. If disable caused the finish, the restart below
    // does nothing, because m_config.enabled is false.
    reported();
    restartIfAlertActive();
}

QCoro::Task<void> ObsRecorder::disable() {
    m_retryTimer->stop();
    m_tailTimer->stop();
    const AliveGuard alive(this);
    // A run still recording takes precedence over an older one that is merging; with neither there
    // is nothing to wait for.
    std::shared_ptr<Session> run = m_run ? m_run : m_finishing;
    if (run) {
        if (!run->finishing) {
            launch(finish());
        }
        co_await run->finished->wait();
        if (!alive || m_config.enabled) {
            // Disposed, or enabled again meanwhile: the newer configuration rules.
            co_return;
        }
    }
    // The client is dropped only after the run has finished, because finish needs it to send
    // StopRecord and to receive the stop event.
    dropClient();
    m_connecting = false;
    setStatus({.detail = QString(), .note = ObsNote::none, .phase = ObsPhase::disabled});
}

}  // namespace varnek
