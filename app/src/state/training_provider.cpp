/*
 * Drives drills from one state: a manual earthquake warning with follow-ups and an optional
 * repeat, a timed replay of stored reports, and tsunami alerts. Earthquake reports go to the
 * aggregation, when there is one, and the state is published alongside. Repeat and replay exclude
 * each other, so the paths that start one end the other. The replay position lives in members
 * outside the state; ending a replay therefore takes two steps, cancelScenario for the members and
 * clearing the scenario fields for the state.
 */
#include "state/training_provider.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

#include "clock/iso_time.h"
#include "services/aggregation/eew_drill_target.h"
#include "state/clock_provider.h"

namespace varnek {

namespace {

constexpr qint64 kScenarioTickMs = 100;
// Every replay report is sent with this depth; the depth in the report table only seeds the state
// when the replay starts.
constexpr double kScenarioDepthKm = 10.0;

// The state before the first drill and after stop(), with no repeat and no tsunami alerts.
const TrainingState& idleState() {
    static const TrainingState idle;
    return idle;
}

// Rounds instead of truncating, so a product that lands just under a whole millisecond does not
// lose one.
qint64 secondsToMs(double seconds) {
    return std::llround(seconds * 1000.0);
}

}  // namespace

TrainingNotifier::TrainingNotifier(Clock& clock)
    : Notifier<TrainingState>(std::make_shared<const TrainingState>(idleState())),
      m_clock(clock),
      m_loopTimer(clock.createTimer()),
      m_scenarioTimer(clock.createTimer()) {
    // Repeats the drill from what the state holds at the tick, so after follow-ups or a
    // cancellation it begins again at report 1.
    connect(m_loopTimer.get(), &ClockTimer::timeout, this, [this] {
        const TrainingState& current = *state();
        if (current.active) {
            trigger(current.place, current.depth, current.latitude, current.longitude,
                    current.magnitude, current.plum);
        }
    });
    connect(m_scenarioTimer.get(), &ClockTimer::timeout, this, [this] { tickScenario(); });
}

// Ends the replay only; the aggregation is not owned and is left as it is.
TrainingNotifier::~TrainingNotifier() {
    cancelScenario();
}

// Starts a drill at report 1, by hand or from the repeat timer. It ends a replay, but keeps the
// repeat interval and the tsunami alerts, because the new state begins as a copy of the old one.
void TrainingNotifier::trigger(const QString& place, double depth, double latitude,
                               double longitude, double magnitude, bool plum) {
    cancelScenario();
    const QString name = place.isEmpty() ? training::kDefaultPlace.toString() : place;
    std::optional<QString> eventId;
    if (aggregation != nullptr) {
        // Without an event id the aggregation continues its current drill, so
        // a repeat stays one drill event.
        eventId = aggregation->injectTestEew(name, 1, depth, latitude, longitude, magnitude,
                                             {.isPlum = plum});
    }
    TrainingState next = *state();
    next.active = true;
    // The local id stands in both when no aggregation is set and when the aggregation returns no
    // id.
    next.eventId = eventId.value_or(training::kLocalEventId.toString());
    next.reportNum = 1;
    next.place = name;
    next.depth = depth;
    next.latitude = latitude;
    next.longitude = longitude;
    next.magnitude = magnitude;
    next.plum = plum;
    next.cancelled = false;
    next.scenarioName.clear();
    next.scenarioTotal = 0;
    next.scenarioElapsedS = 0.0;
    setState(std::move(next));
    // Arms the timer anew, so the next repeat comes a full interval after the latest trigger, even
    // a manual one.
    restartLoop();
}

// Sends the same drill again under the next number and its own event id. Refused during a replay,
// whose report numbers come from the table position.
void TrainingNotifier::nextReport() {
    const TrainingState& current = *state();
    if (!current.active || current.scenarioActive()) {
        return;
    }
    const qint64 number = current.reportNum + 1;
    if (aggregation != nullptr) {
        aggregation->injectTestEew(current.place, number, current.depth, current.latitude,
                                   current.longitude, current.magnitude,
                                   {.eventId = current.eventId, .isPlum = current.plum});
    }
    setState(current.copyWith({.cancelled = false, .reportNum = number}));
}

// A cancellation uses up a report number: cancelled after report 3, the state shows 4, and a
// following nextReport sends 5. The drill stays active.
void TrainingNotifier::cancelAlert() {
    if (!state()->active) {
        return;
    }
    cancelScenario();
    if (aggregation != nullptr) {
        aggregation->cancelTestEew();
    }
    // The repeat keeps running: its next tick starts the drill again.
    setState(state()->copyWith({.cancelled = true,
                                .reportNum = state()->reportNum + 1,
                                .scenarioElapsedS = 0.0,
                                .scenarioName = QString(),
                                .scenarioTotal = 0}));
}

void TrainingNotifier::stop() {
    m_loopTimer->stop();
    cancelScenario();
    if (aggregation != nullptr) {
        aggregation->clearTestEew();
    }
    // Replacing the whole state also drops the repeat interval and the drill tsunami alerts.
    setState(idleState());
}

// Out-of-range input is clamped: 900 becomes 600 and -5 becomes 0. Without an active drill the
// interval is only stored, and the next trigger starts the timer.
void TrainingNotifier::setLoopSeconds(int seconds) {
    TrainingState::Changes changes{.loopSeconds =
                                       std::clamp(seconds, 0, training::kMaxLoopSeconds)};
    if (seconds >= 1) {
        cancelScenario();
        changes.scenarioElapsedS = 0.0;
        changes.scenarioName = QString();
        changes.scenarioTotal = 0;
    }
    setState(state()->copyWith(changes));
    restartLoop();
}

// Replaces the whole list, so this alert and the sample-based one below never stand together.
// Earthquake drills are not affected.
void TrainingNotifier::setTsunamiDrill(bool on, const QStringList& regions) {
    QList<TsunamiAlert> alerts;
    if (on) {
        alerts.append(training::tsunamiDrillAlert(regions, nowIso()));
    }
    setState(state()->copyWith({.tsunamiAlerts = alerts}));
}

void TrainingNotifier::setJmaXmlTsunamiDrill(const TsunamiAlert& sample) {
    setState(state()->copyWith(
        {.tsunamiAlerts = QList{training::jmaXmlTsunamiDrillAlert(sample, nowIso())}}));
}

void TrainingNotifier::startTohoku311() {
    m_loopTimer->stop();
    cancelScenario();
    if (aggregation != nullptr) {
        aggregation->clearTestEew();
    }
    const TrainingReport& first = training::kTohoku311Reports.front();
    // Puts the origin in the past so that the first report is due at once: with 5.4 s as its
    // offset, the origin is 5400 ms before now.
    m_scenarioStartMs = m_clock.nowMs() - secondsToMs(first.offsetS);
    m_scenarioReports = training::kTohoku311Reports;
    m_scenarioIndex = 0;

    // The state is set in full before the first report, because copyWith in injectScenarioReport
    // cannot change active, eventId, place or plum.
    TrainingState next = *state();
    next.active = true;
    next.eventId = training::kScenarioEventId.toString();
    next.reportNum = 0;
    next.place = training::kScenarioPlace.toString();
    next.magnitude = first.magnitude;
    next.depth = first.depth;
    next.latitude = first.latitude;
    next.longitude = first.longitude;
    next.plum = false;
    next.cancelled = false;
    next.loopSeconds = 0;
    next.scenarioName = training::kScenarioName.toString();
    next.scenarioTotal = static_cast<int>(m_scenarioReports.size());
    next.scenarioElapsedS = first.offsetS;
    setState(std::move(next));

    injectScenarioReport(0);
    m_scenarioTimer->start(kScenarioTickMs);
}

void TrainingNotifier::restartLoop() {
    m_loopTimer->stop();
    if (state()->active && state()->loopSeconds >= 1) {
        m_loopTimer->start(state()->loopSeconds * qint64{1000});
    }
}

void TrainingNotifier::tickScenario() {
    if (!state()->active || !m_scenarioStartMs || m_scenarioReports.empty()) {
        cancelScenario();
        return;
    }
    // Every report due by now goes out in this tick, in order, so a stalled
    // ticker catches up instead of drifting.
    const double elapsedS = static_cast<double>(m_clock.nowMs() - *m_scenarioStartMs) / 1000.0;
    const auto count = static_cast<qsizetype>(m_scenarioReports.size());
    // Relies on ascending offsets. If the ticker wakes at 11.2 s after only the 5.4 s report went
    // out, the six reports from 6.5 s to 11.0 s follow in this one tick.
    while (m_scenarioIndex + 1 < count &&
           m_scenarioReports[m_scenarioIndex + 1].offsetS <= elapsedS) {
        ++m_scenarioIndex;
        injectScenarioReport(m_scenarioIndex);
    }
    // Only the timer ends here. The scenario name stays in the state, so nextReport still refuses
    // until another action clears it.
    if (m_scenarioIndex == count - 1) {
        m_scenarioTimer->stop();
    }
}

void TrainingNotifier::injectScenarioReport(qsizetype index) {
    if (!m_scenarioStartMs || index < 0 ||
        index >= static_cast<qsizetype>(m_scenarioReports.size())) {
        return;
    }
    const TrainingReport& report = m_scenarioReports[index];
    const qint64 number = index + 1;
    if (aggregation != nullptr) {
        // The report carries its scheduled time, not the sending time, so a late tick does not
        // shift it. With the origin at 94600 ms, the 6.5 s report is stamped 101100 ms.
        const qint64 reportMs = *m_scenarioStartMs + secondsToMs(report.offsetS);
        aggregation->injectTestEew(
            training::kScenarioPlace.toString(), number, kScenarioDepthKm, report.latitude,
            report.longitude, report.magnitude,
            {.eventId = training::kScenarioEventId.toString(),
             .originTime = QDateTime::fromMSecsSinceEpoch(*m_scenarioStartMs, Qt::UTC),
             .reportTime = QDateTime::fromMSecsSinceEpoch(reportMs, Qt::UTC)});
    }
    setState(state()->copyWith({.cancelled = false,
                                .depth = kScenarioDepthKm,
                                .latitude = report.latitude,
                                .longitude = report.longitude,
                                .magnitude = report.magnitude,
                                .reportNum = number,
                                .scenarioElapsedS = report.offsetS}));
}

// Resets the replay members but not the state, and may be called when no replay runs.
void TrainingNotifier::cancelScenario() {
    m_scenarioTimer->stop();
    m_scenarioStartMs.reset();
    m_scenarioReports = {};
    m_scenarioIndex = 0;
}

QString TrainingNotifier::nowIso() const {
    return iso_time::format(m_clock.nowMs());
}

// The notifier keeps a reference to the clock, so the clock has to outlive it.
const Provider<TrainingNotifier> trainingProvider{[](ProviderScope& scope) {
    return std::make_unique<TrainingNotifier>(scope.read(clockProvider).get());
}};

}  // namespace varnek
