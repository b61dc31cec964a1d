#pragma once

#include <QStringList>

#include <memory>
#include <optional>
#include <span>

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "state/training_state.h"

namespace varnek {

class EewDrillTarget;

// The drill state machine: a manual drill with further reports, cancellation
// and an optional repeat, a real-time replay of a built-in report sequence,
// and drill tsunami alerts. Reports go to the aggregation when one is set, so
// they travel the road of real warnings.
class TrainingNotifier : public Notifier<TrainingState> {
public:
    explicit TrainingNotifier(Clock& clock);
    ~TrainingNotifier() override;

    // Set by the home screen while its aggregation runs; not owned. Without it
    // drills only change the state.
    EewDrillTarget* aggregation = nullptr;

    void trigger(const QString& place, double depth, double latitude, double longitude,
                 double magnitude, bool plum = false);
    void nextReport();
    void cancelAlert();
    void stop();
    // 1..600 repeats the manual drill (ending a replay); 0 or less stops repeating.
    void setLoopSeconds(int seconds);
    void setTsunamiDrill(bool on, const QStringList& regions);
    void setJmaXmlTsunamiDrill(const TsunamiAlert& sample);
    void startTohoku311();

private:
    void restartLoop();
    void tickScenario();
    void injectScenarioReport(qsizetype index);
    void cancelScenario();
    QString nowIso() const;

    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_loopTimer;
    std::unique_ptr<ClockTimer> m_scenarioTimer;
    std::optional<qint64> m_scenarioStartMs;
    std::span<const TrainingReport> m_scenarioReports;
    qsizetype m_scenarioIndex = 0;
};

extern const Provider<TrainingNotifier> trainingProvider;

}  // namespace varnek
